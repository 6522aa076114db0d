#pragma once

// The image editing window's canvas: an image view over an annotation scene
// whose double-click toggle the window decides.

#include "zorimageview.h"

#include <functional>

class QGraphicsScene;

class ImageEditGraphicsView : public ZorImageView
{
    Q_OBJECT
public:
    // Without a scene the view makes an annotation scene of its own.
    ImageEditGraphicsView(bool sceneFlag, QWidget *parent, QGraphicsScene *scene);

    std::function<void(const QPointF &)> mToggleViewHandler;
    std::function<bool(Qt::MouseButton, const QPointF &)> mToggleViewPredicate;

protected:
    bool shouldHandleToggleViewAction(Qt::MouseButton button, const QPointF &pos) const override;
    void handleToggleViewAction(const QPointF &pos) override;
};
