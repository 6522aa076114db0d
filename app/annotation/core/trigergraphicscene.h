#pragma once

// The graphics scene of a canvas the user points at: it hands out z-values
// to annotation items, keeps the last mouse position and the held modifier
// keys, hosts widgets as proxy items, caches the source image (the canvas
// without annotations) for colour sampling, renders itself below a z-limit
// for the magnifier and the mosaic brushes, and leaves out what the paint
// flags of a running render ask it to.

#include <QBrush>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPixmap>
#include <QPointF>
#include <QPointer>

#include <functional>

#include <QGraphicsView>

// A widget shown inside a canvas scene; renders that hide selection info leave it out.
class TrigerGraphicsProxyWidget : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    explicit TrigerGraphicsProxyWidget(QGraphicsItem *parent = nullptr, Qt::WindowFlags flags = {});
    ~TrigerGraphicsProxyWidget() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

class TrigerGraphicScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // The first annotation z-value handed out is one above this.
    static constexpr double kEditZValueBase = 65536.0;
    // Items at or above this z are overlays that no render includes.
    static constexpr double kOverlayZValue = 262144.0;
    static constexpr double kNoPaintZLimit = 99999999.0;

    // The flag is kept for callers that pass one; it changes nothing.
    TrigerGraphicScene(bool flag, QGraphicsView *view);
    ~TrigerGraphicScene() override;

    QGraphicsView *view() const { return m_view; }
    // The first view showing the scene (the owner's view in practice).
    QGraphicsView *firstView() const;
    void clearItems() { clear(); }

    // Last known mouse position in scene coordinates.
    QPointF mousePos() const { return m_mousePos; }
    // Recomputes the position from the global cursor through the view.
    QPointF refreshMousPos();
    Qt::MouseButtons pressedButtons() const { return m_pressedButtons; }

    bool shiftHoldDown() const { return m_shiftHeld; }
    bool spaceHoldDown() const { return m_spaceHeld; }
    bool altHoldDown() const { return m_altHeld; }
    void clearHoldDown();
    void syncModifierHoldDownFromMouseEvent(QGraphicsSceneMouseEvent *event);
    // The annotation item under the cursor shows the drag-copy cursor while Alt is held.
    void updateDragCopyCursor();

    // Interface scale of the screen under the scene point (1.0 off screen).
    double getPixelRatioByScenePt(const QPointF &scenePoint) const;

    TrigerGraphicsProxyWidget *addWidgetProxy(QWidget *widget, Qt::WindowFlags flags = {});

    double genEditZValue();
    void setMaxZValue(double z);
    double getMaxEditZValue() const { return m_maxZValue; }
    double paintZValueLimit() const { return m_paintZLimit; }

    // The source image of the scene (for a capture, the frozen desktop). A
    // provider makes it on first use; without one the scene renders itself
    // without annotations and selection border. Kept until cleared.
    using SourcePixmapProvider = std::function<QPixmap()>;
    void setSourcePixmapProvider(SourcePixmapProvider provider);
    // Taken only at pixel ratio 1.0; other pixmaps are ignored.
    void setSourcePixmap(const QPixmap &pixmap);
    QPixmap getSourcePixmap();
    void clearSourcePixmapCache();
    // The source colour at a scene point of the "SceneRect" area; invalid outside.
    QColor getSourcePixelColor(const QPointF &scenePoint);

    // The scene below zLimit, rendered with the flags of the user's magnifier
    // content; an empty rect means the "SceneRect" area, a size below 1 the rect's own.
    QPixmap getPixmapWithZValueLimit(double zLimit, const QSize &size, const QRectF &rect, int extraFlags = 0);
    // One colour per block of what lies below zLimit; empty below a block of 1.
    QBrush getMosaicBrush(double blockSize, double zLimit, const QRectF &rect);
    QBrush getBlurBrush(double strength, double zLimit, const QRectF &rect);

    bool isTransparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool transparent) { m_transparentBackground = transparent; }
    // Whether an annotation tool is active on the scene.
    bool isEditMode() const { return m_editMode; }
    // Whether the scene is drawing its items, for the view or for a render:
    // Qt polishes newly added items at the start of a draw, which reports
    // them as turning visible from inside it.
    bool isDrawing() const { return m_drawDepth > 0; }
    void setEditMode(bool editMode);

    // Bits of QPainterFlag::PaintFlag in force while the scene renders, kept
    // in the Qt property "paintFlags" so that code without this class reads them.
    int paintFlags() const { return property("paintFlags").toInt(); }
    void setPaintFlags(int flags) { setProperty("paintFlags", flags); }

Q_SIGNALS:
    void sigFocusItemChanged(QGraphicsItem *newFocusItem, QGraphicsItem *oldFocusItem, Qt::FocusReason reason);
    void sigSceneMouseUpdate(QPointF newPt, QPointF oldPt);
    // A press that no item took.
    void sigSceneMousePress(QGraphicsSceneMouseEvent *event);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void drawItems(QPainter *painter, int numItems, QGraphicsItem *items[], const QStyleOptionGraphicsItem options[],
                   QWidget *widget) override;

private:
    void setMousePos(const QPointF &pos);
    bool handleTab(QKeyEvent *event);
    void dropCachesOfOtherBoards();
    QRectF sceneRectProperty() const;
    int zLimitRenderFlags(int extraFlags) const;
    QPixmap renderBelow(double zLimit, QSize size, QRectF rect, int flags);

    QPointer<QGraphicsView> m_view;
    QPointF m_mousePos;
    bool m_shiftHeld = false;
    bool m_spaceHeld = false;
    bool m_altHeld = false;
    Qt::MouseButtons m_pressedButtons;
    double m_maxZValue = kEditZValueBase;
    bool m_transparentBackground = false;
    bool m_editMode = false;
    double m_paintZLimit = kNoPaintZLimit;
    int m_drawDepth = 0;
    bool m_cachedWithBoards = true;
    SourcePixmapProvider m_sourceProvider;
    QPixmap m_sourceCache;
    // The same picture for pixel reads, converted once per cached picture.
    QImage m_sourceImageCache;
    bool m_sourceCached = false;
};
