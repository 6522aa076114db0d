#pragma once

// A frame with round-cornered icon buttons around an item's content: rotate,
// zoom, remove and buttons of the item's own. It keeps its size on screen at
// any zoom, finds the part under the pointer and turns drags into a move, a
// rotation or a resize of its owner, recorded as one undo step at release.

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QTransform>

#include <functional>

class EditItem;
class QGraphicsItem;
class QGraphicsSceneHoverEvent;
class QGraphicsSceneMouseEvent;
class QPainter;

struct EditItemCtrlButton
{
    // x from the left (0, 1 ...) or the right (-1 on the right edge); y likewise.
    QPoint cell;
    QChar icon;
    std::function<void(QGraphicsSceneMouseEvent *)> clicked;
};

class EditItemCtrlBox
{
public:
    enum CtrlMode {
        None = 0,
        Move = 1,
        Zoom = 2,
        Rotate = 3,
        Remove = 4,
        Custom = 5,
    };

    static constexpr ushort kRotateGlyph = 0xE66B;
    static constexpr ushort kZoomGlyph = 0xEE1B;
    static constexpr ushort kRemoveGlyph = 0xE62E;

    explicit EditItemCtrlBox(QGraphicsItem *owner);

    void addRotateCtrlButton(const QPoint &cell);
    void addZoomCtrlButton(const QPoint &cell);
    void addRemoveCtrlButton(const QPoint &cell);
    void addCtrlButton(const EditItemCtrlButton &button);

    void setContentRect(const QRectF &rect);
    void calcCtrlRect();
    QRectF clacBoundRect();
    QRectF ctrlRect();
    void paint(QPainter *painter);

    bool handleMouseHover(QGraphicsSceneHoverEvent *event);
    bool handleMousePress(QGraphicsSceneMouseEvent *event);
    bool handleMouseMove(QGraphicsSceneMouseEvent *event);
    bool handleMouseRelease(QGraphicsSceneMouseEvent *event);

    void setMoveEnabled(bool enabled) { mMoveEnabled = enabled; }
    void setButtonsOnHover(bool onHover) { mButtonsOnHover = onHover; }
    CtrlMode mode() const { return mMode; }
    double unit() const { return mUnit; }
    // The area the buttons are placed in, in owner coordinates.
    QRectF buttonArea() const;
    // A button's square in view coordinates.
    QRectF buttonViewRect(const EditItemCtrlButton &button) const;
    const QList<EditItemCtrlButton> &buttons() const { return mButtons; }

private:
    QTransform ownerToView() const;
    QPointF contentCenterInScene() const;
    CtrlMode hitTest(const QPointF &itemPos);
    bool onAnyButton(const QPointF &viewPos) const;

    QRectF mContentRect;
    QRectF mCtrlRect;
    QList<EditItemCtrlButton> mButtons;
    double mUnit = 1.0;
    double mPixelRatio = 1.0;
    int mButtonRadius = 8;
    int mButtonSpacing = 4;
    int mHitButton = -1;
    QTransform mPressTransform;
    CtrlMode mMode = None;
    QGraphicsItem *mOwner = nullptr;
    EditItem *mOwnerItem = nullptr;
    QPointF mPressScenePos;
    QPointF mPressCenter;
    double mPressSize = 0;
    QPointF mPressItemPos;
    bool mMoveEnabled = true;
    bool mButtonsOnHover = false;
};
