#pragma once

// The mark of a selected pin: a right-angled triangle in the theme colour
// with a white check in the top-right corner of the pin's view. It ignores
// the view's zoom, and its z value keeps it out of exported images.

#include "trigergraphicscene.h"

#include <QGraphicsPolygonItem>

class QGraphicsView;

class SelectedGraphicsItem : public QGraphicsPolygonItem
{
public:
    // The scene leaves items at this height out of a pin's export.
    static constexpr double kZValue = TrigerGraphicScene::kOverlayZValue;
    static constexpr double kDefaultSize = 40.0;

    explicit SelectedGraphicsItem(QGraphicsItem *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void updateView(QGraphicsView *view);
    void updateTriangle();
    void setTriangleSize(double size);
    double triangleSize() const { return m_triangleSize; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void followCorner(QGraphicsView *view);

    bool m_selected = false;
    double m_triangleSize = kDefaultSize;
};
