#pragma once

// The base of every annotation item: identity, the session and scene it
// lives in, the view scale and screen pixel ratio that size its handles,
// interaction on and off, undoable deletion, a common size model, and the
// input the session routes to the item it is creating or editing. A
// concrete item also derives from a Qt graphics item class.

#include "edititemparams.h"

#include <QGraphicsItem>
#include <QPen>
#include <QPointer>

#include <functional>

class QColor;
class QGraphicsSceneHoverEvent;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;
class QTimer;
class TrigerGraphicEditManage;
class TrigerGraphicScene;

class EditItem : public EditItemParams
{
public:
    enum ItemFlag {
        NoFocusAfterUnredo = 0x02,
        NoDragRepaint = 0x04,
        CtrlBoxOnly = 0x08,
        OutsideEditOrder = 0x10,
    };

    // A new item of the tool.
    EditItem(const QString &editTypeName, TrigerGraphicEditManage *manager);
    // An item the concrete constructor fills from saved data.
    explicit EditItem(TrigerGraphicEditManage *manager);
    virtual ~EditItem();

    virtual bool supportAltDragCopy() { return true; }
    virtual void onItemCopy() {}
    virtual bool isCreating() { return false; }
    virtual bool supportReOperate() { return false; }
    virtual void afterUnredo() {}
    virtual void onItemBehindZValueChanged() {}
    virtual void onItemZValueChanged() {}
    virtual void setOperateEnable(bool enable);
    virtual void onConfigUpdate() = 0;
    virtual void coverConfig() = 0;
    virtual void updateTransformScale();
    // Moves the item by whole pixels; false when the item leaves it to the caller.
    virtual bool adjustPos(const QPoint &delta, bool flag);
    virtual void globalMouseMoveEvent(QGraphicsSceneMouseEvent *) {}
    virtual void globalMouseDoubleClickEvent(QGraphicsSceneMouseEvent *) {}
    virtual void globalMousePressEvent(QGraphicsSceneMouseEvent *) {}
    virtual void globalMouseReleaseEvent(QGraphicsSceneMouseEvent *) {}
    virtual void globalHoverMoveEvent(QGraphicsSceneHoverEvent *) {}
    virtual void onCtrlWheelEvent(QGraphicsSceneWheelEvent *) {}
    virtual void onShiftWheelEvent(QGraphicsSceneWheelEvent *) {}
    virtual void onAltWheelEvent(QGraphicsSceneWheelEvent *) {}
    virtual void beforeDeleteByUser() {}
    // After the user deleted the item: changes of other items made here are
    // recorded in one undo step with the deletion.
    virtual void onDeletedByUser() {}

    void initWithScene(TrigerGraphicScene *scene);
    QString getParamsEditTypeName() const;
    void setParamsEditTypeName(const QString &name);
    QString getParamsItemID() const;
    void setParamsItemID(const QString &id);
    // A fresh identity: the tool name, "." and 32 lowercase hex digits.
    static QString newItemID(const QString &editTypeName);
    // Tool names of saved annotations that carry a number instead.
    static QString editTypeNameFromLegacyId(int number);

    void onEditItemFocusIn() { raiseToTop(); }
    void raiseToTop();
    void setPixelRatio();
    double currentViewRotationAngle() const;
    bool alignToCurrentViewDirection(const QPointF &center);
    QTransform transformToScreen() const;
    bool shouldPaintThisItem() const;
    int getWheelStep(QGraphicsSceneWheelEvent *event) const;
    // Steps the colour's opacity (percent) by the wheel within the limits.
    bool adjustColorOpacityByWheel(QGraphicsSceneWheelEvent *event, QColor &color, int minimum, int maximum,
                                   int step) const;
    // Ctrl+wheel on a pen-drawn item: steps the pen's opacity (10 to 100
    // percent, 5 a step), stores the pen through apply, records the change
    // for undo and accepts the event; at a limit the event is ignored.
    void stepPenOpacityByWheel(QGraphicsSceneWheelEvent *event, QPen pen,
                               const std::function<void(const QPen &)> &apply);
    // The same for an item's one colour.
    void stepColorOpacityByWheel(QGraphicsSceneWheelEvent *event, QColor color,
                                 const std::function<void(const QColor &)> &apply);
    // After a wheel step changed the item: the tool keeps the new look, the
    // change is recorded, the bar shows it and the event is accepted.
    void finishWheelChange(QGraphicsSceneWheelEvent *event);
    // Records the deletion for undo, hides the item and has the session
    // destroy it on the next turn of the event loop.
    void deleteThisItem();
    void setPosAndSyncParams(const QPointF &pos);
    void setItemSize(double size, const QPointF &center);
    double getItemSize() const;

    QGraphicsItem *graphicsItem() { return dynamic_cast<QGraphicsItem *>(this); }
    const QGraphicsItem *graphicsItem() const { return dynamic_cast<const QGraphicsItem *>(this); }
    TrigerGraphicEditManage *manager() const;
    TrigerGraphicScene *trigerScene() const { return mScene; }
    bool isDeleted() const { return mDeleted; }
    qint64 createTime() const { return mCreateTime; }
    int itemFlags() const { return mItemFlags; }
    bool hovered() const { return mHovered; }
    double scaledPixelRatio() const { return mScaledPixelRatio; }

protected:
    bool mHovered = false;
    int mOperateState = -1;
    bool mDeleted = false;
    double mTransformScale = 1.0;
    double mPixelRatio = 1.0;
    double mScaledPixelRatio = 1.0;
    double mBaseSize = 20.0;
    double mMinSize = 0;
    qint64 mCreateTime = 0;
    TrigerGraphicScene *mScene = nullptr;
    QPointer<TrigerGraphicEditManage> mManager;
    std::function<void(double)> mSizeChangedCallback;
    int mItemFlags = 0;
    QTimer *mDeleteTimer = nullptr;
};
