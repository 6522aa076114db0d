#pragma once

// The graphics scene of a canvas the user points at: it keeps the last mouse
// position (and announces each change), the modifier keys held down, the
// pixel ratio of the screen under a scene point, the paint flags that an
// export sets while it renders, and a cached picture of its source image.
// Widgets shown inside the scene are added as proxy items.

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPixmap>
#include <QPointF>
#include <QPointer>

#include <functional>

#include <QGraphicsView>

// A widget shown inside a canvas scene.
class TrigerGraphicsProxyWidget : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    explicit TrigerGraphicsProxyWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {});
    ~TrigerGraphicsProxyWidget() override;
};

class TrigerGraphicScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // The flag is kept for callers that pass one; it changes nothing.
    TrigerGraphicScene(bool flag, QGraphicsView *view);
    ~TrigerGraphicScene() override;

    QGraphicsView *view() const { return m_view; }

    // Last known mouse position in scene coordinates.
    QPointF mousePos() const { return m_mousePos; }
    // Recomputes the position from the global cursor through the view.
    void refreshMousPos();

    bool shiftHoldDown() const { return m_shiftHeld; }
    bool spaceHoldDown() const { return m_spaceHeld; }
    bool altHoldDown() const { return m_altHeld; }
    void clearHoldDown();

    // Interface scale of the screen under the scene point (1.0 off screen).
    double getPixelRatioByScenePt(const QPointF &scenePoint) const;

    TrigerGraphicsProxyWidget *addWidgetProxy(QWidget *widget, Qt::WindowFlags flags = {});

    // The source image of the scene (for a capture, the frozen desktop),
    // made by the provider on first use and kept until the cache is cleared.
    using SourcePixmapProvider = std::function<QPixmap()>;
    void setSourcePixmapProvider(SourcePixmapProvider provider);
    QPixmap getSourcePixmap();
    void clearSourcePixmapCache();

    bool isTransparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool transparent) { m_transparentBackground = transparent; }
    // Whether an annotation tool is active on the scene.
    bool isEditMode() const { return m_editMode; }
    void setEditMode(bool editMode) { m_editMode = editMode; }

    // Bits of QPainterFlag::PaintFlag in force while the scene renders, kept
    // in the Qt property "paintFlags" so that code without this class reads them.
    int paintFlags() const { return property("paintFlags").toInt(); }
    void setPaintFlags(int flags) { setProperty("paintFlags", flags); }

Q_SIGNALS:
    void sigSceneMouseUpdate(QPointF newPt, QPointF oldPt);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setMousePos(const QPointF &pos);
    void takeModifiers(Qt::KeyboardModifiers modifiers);

    QPointer<QGraphicsView> m_view;
    QPointF m_mousePos;
    bool m_shiftHeld = false;
    bool m_spaceHeld = false;
    bool m_altHeld = false;
    bool m_transparentBackground = false;
    bool m_editMode = false;
    SourcePixmapProvider m_sourceProvider;
    QPixmap m_sourceCache;
    bool m_sourceCached = false;
};
