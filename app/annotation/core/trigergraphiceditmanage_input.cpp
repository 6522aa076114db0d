// Pointer, wheel and key input of the edit session, and the Alt-drag copy.

#include "editactions.h"
#include "edititem.h"
#include "edititemmeta.h"
#include "trigeredititemunredo.h"
#include "trigereditviewport.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorcursor.h"
#include "zorkeymouseutils.h"
#include "zorsettings.h"

#include <QDebug>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QUuid>
#include <QWheelEvent>

namespace {

QCursor &dragCopyCursor()
{
    return ZorCursor::getZorCursor(ZorCursor::DragCopy, 0);
}

void unsetItemCursor(EditItem *item)
{
    if (QGraphicsItem *graphics = item ? item->graphicsItem() : nullptr)
        graphics->unsetCursor();
}

} // namespace

QPointF TrigerGraphicEditManage::clampToBound(const QPointF &point) const
{
    if (!(mBoundRect.width() > 0 && mBoundRect.height() > 0))
        return point;
    return QPointF(qMax(qMin(point.x(), mBoundRect.left() + mBoundRect.width()), mBoundRect.left()),
                   qMax(qMin(point.y(), mBoundRect.top() + mBoundRect.height()), mBoundRect.top()));
}

// Positions of an item being drawn stay inside the bound rectangle.
void TrigerGraphicEditManage::clampEventToBound(QGraphicsSceneMouseEvent *event, EditItem *item) const
{
    if (!(mBoundRect.width() > 0 && mBoundRect.height() > 0) || !item->isCreating())
        return;
    event->setPos(clampToBound(event->pos()));
    event->setScenePos(clampToBound(event->scenePos()));
}

bool TrigerGraphicEditManage::quickMarkAllowed() const
{
    if (mItemFocusTest)
        return !mItemFocusTest();
    auto *port = dynamic_cast<TrigerEditViewPort *>(mView);
    return !port || !port->editItemFocusedAtPress();
}

void TrigerGraphicEditManage::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mCurrentEditMeta) {
        event->ignore();
        return;
    }
    TrigerGraphicScene *s = trigerScene();
    EditItem *focus = getFocusEditItem();
    if (event->button() == Qt::LeftButton && s && s->altHoldDown()) {
        for (QGraphicsItem *under = s->itemAt(event->scenePos(), QTransform()); under; under = under->parentItem()) {
            if (auto *item = dynamic_cast<EditItem *>(under)) {
                focus = item;
                break;
            }
        }
    }
    if (tryStartAltDragCopy(focus, event))
        return;
    if (focus) {
        focus->updateTransformScale();
        focus->globalMousePressEvent(event);
        if (focus->isCreating())
            event->accept();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && mCurrentEditMeta->createMode == EditItemMeta::CreateOnPress) {
        createNewEditItem(event->scenePos());
    } else if (quickMarkAllowed() && event->button() == Qt::RightButton && mAutoMarkRectFunc
               && gSet.markQuicklySetMarkRect != 0) {
        const QRectF rect = mAutoMarkRectFunc(event->scenePos());
        if (rect.width() > 0 && rect.height() > 0)
            createNewEditItem(rect);
    }
    if (event->button() == Qt::MiddleButton)
        event->ignore();
}

void TrigerGraphicEditManage::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mCurrentEditMeta) {
        event->ignore();
        return;
    }
    if (handleAltDragCopyMove(event))
        return;
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    EditItem *focus = getFocusEditItem();
    if (!focus) {
        if (!leftHeld || mCurrentEditMeta->createMode != EditItemMeta::CreateOnDrag)
            return;
        focus = dynamic_cast<EditItem *>(createNewEditItem(event->lastScenePos()));
        if (!focus)
            return;
    }
    QGraphicsItem *graphics = focus->graphicsItem();
    if (leftHeld && graphics && !(focus->itemFlags() & EditItem::NoDragRepaint) && graphics->scene()) {
        graphics->scene()->update(graphics->sceneBoundingRect());
        for (QGraphicsItem *child : graphics->childItems())
            graphics->scene()->update(child->sceneBoundingRect());
    }
    clampEventToBound(event, focus);
    focus->globalMouseMoveEvent(event);
}

void TrigerGraphicEditManage::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mCurrentEditMeta) {
        event->ignore();
        return;
    }
    if (handleAltDragCopyRelease(event))
        return;
    mDragSourceItem = nullptr;
    EditItem *focus = getFocusEditItem();
    if (!focus)
        return;
    clampEventToBound(event, focus);
    focus->globalMouseReleaseEvent(event);
    refreshCursor();
}

void TrigerGraphicEditManage::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
    if (!mCurrentEditMeta || deleteItemCreateByDoubleClick())
        return;
    if (EditItem *focus = getFocusEditItem())
        focus->globalMouseDoubleClickEvent(event);
}

void TrigerGraphicEditManage::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    refreshCursor();
}

void TrigerGraphicEditManage::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    EditItem *focus = getFocusEditItem();
    if (mAltDragArmed && focus && focus == mCopyLockItem) {
        setCursor(dragCopyCursor());
        event->accept();
        return;
    }
    if (focus)
        focus->globalHoverMoveEvent(event);
}

void TrigerGraphicEditManage::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (!mCurrentEditMeta || gSet.markDisableMouseWheelAdjustTool) {
        event->ignore();
        return;
    }
    if (EditItem *focus = getFocusEditItem()) {
        using Handler = void (EditItem::*)(QGraphicsSceneWheelEvent *);
        const std::pair<Qt::KeyboardModifier, Handler> handlers[] = {
            {Qt::ControlModifier, &EditItem::onCtrlWheelEvent},
            {Qt::ShiftModifier, &EditItem::onShiftWheelEvent},
            {Qt::AltModifier, &EditItem::onAltWheelEvent},
        };
        for (const auto &handler : handlers) {
            if (!(event->modifiers() & handler.first))
                continue;
            event->ignore();
            (focus->*handler.second)(event);
            if (event->isAccepted()) {
                refreshCursor();
                return;
            }
        }
    }
    const QPoint delta(event->delta(), event->delta());
    QWheelEvent wheel(event->pos(), event->screenPos(), delta, delta, event->buttons(), event->modifiers(),
                      Qt::NoScrollPhase, false);
    Q_EMIT sigWheelEvent(&wheel);
    refreshCursor();
    event->accept();
}

void TrigerGraphicEditManage::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and Alt+Tab belong to the desktop, as the scene leaves them.
    const bool plainTab =
        event->key() == Qt::Key_Tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plainTab && !event->isAutoRepeat() && handleTabKey()) {
        event->accept();
        return;
    }
    TrigerGraphicScene *s = trigerScene();
    QGraphicsItem *focus = s ? s->focusItem() : nullptr;
    if (event->key() == Qt::Key_Escape) {
        // Escape leaves an edit by taking its focus away; where the focus
        // stays (a scene that is not active keeps its item), the key is the
        // canvas's own Escape. The session's own focus with no tool chosen
        // is no edit: a click it did not take (one that moves a capture's
        // selection) leaves it there until the host takes it back, and an
        // Escape pressed before that is the canvas's too.
        const bool editing = focus && (focus != this || mCurrentEditMeta);
        if (focus)
            s->setFocusItem(nullptr, Qt::OtherFocusReason);
        event->setAccepted(editing && s->focusItem() != focus);
        return;
    }
    auto *item = dynamic_cast<EditItem *>(focus);
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (item) {
            item->deleteThisItem();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QPoint step;
    if (item && ArrowKeyToDelta(event->key(), step)
        && item->adjustPos(step, event->modifiers().testFlag(Qt::ShiftModifier))) {
        event->accept();
        return;
    }
    event->ignore();
}

void TrigerGraphicEditManage::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Alt || !mAltDragArmed) {
        event->ignore();
        return;
    }
    unsetItemCursor(mCopyLockItem);
    unsetItemCursor(mDragCopyItem);
    const bool copying = mDragCopyItem != nullptr;
    mAltDragArmed = false;
    mDragSourceItem = nullptr;
    mCopyLockItem = nullptr;
    mDragStartPos = QPointF();
    mDragMovedOffset = QPointF();
    if (!copying)
        refreshCursor();
    event->accept();
}

void TrigerGraphicEditManage::onSceneMouseUpdate(QPointF newPt, QPointF oldPt)
{
    if (mEditLimitRect.contains(newPt))
        return;
    EditItem *item = getFocusEditItem();
    if (!item || !item->isCreating())
        return;
    QGraphicsItem *graphics = item->graphicsItem();
    const QPointF to = clampToBound(newPt);
    const QPointF from = clampToBound(oldPt);
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setScenePos(to);
    hover.setLastScenePos(from);
    hover.setPos(graphics ? graphics->mapFromScene(to) : to);
    hover.setLastPos(graphics ? graphics->mapFromScene(from) : from);
    item->globalHoverMoveEvent(&hover);
}

void TrigerGraphicEditManage::onSceneMousePress(QGraphicsSceneMouseEvent *event)
{
    EditItem *item = getFocusEditItem();
    if (!item || !item->isCreating())
        return;
    QGraphicsItem *graphics = item->graphicsItem();
    const QPointF point = clampToBound(event->scenePos());
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(point);
    press.setPos(graphics ? graphics->mapFromScene(point) : point);
    press.setButton(event->button());
    press.setButtons(event->buttons());
    press.setModifiers(event->modifiers());
    item->globalMousePressEvent(&press);
    event->accept();
}

bool TrigerGraphicEditManage::tryStartAltDragCopy(EditItem *item, QGraphicsSceneMouseEvent *event)
{
    TrigerGraphicScene *s = trigerScene();
    if (!event || !item || !mCurrentEditMeta || !s || event->button() != Qt::LeftButton || !s->altHoldDown()
        || item->isCreating() || !item->supportAltDragCopy())
        return false;
    mAltDragArmed = true;
    mDragSourceItem = item;
    mCopyLockItem = item;
    mDragStartPos = event->scenePos();
    mDragMovedOffset = QPointF();
    if (QGraphicsItem *graphics = item->graphicsItem())
        graphics->setCursor(dragCopyCursor());
    setCursor(dragCopyCursor());
    event->accept();
    return true;
}

void TrigerGraphicEditManage::clearAltDragState()
{
    mAltDragArmed = false;
    mDragCopyItem = nullptr;
    mDragSourceItem = nullptr;
    mCopyLockItem = nullptr;
    mDragStartPos = QPointF();
    mDragMovedOffset = QPointF();
}

bool TrigerGraphicEditManage::handleAltDragCopyMove(QGraphicsSceneMouseEvent *event)
{
    if (!event || !mCurrentEditMeta)
        return false;
    TrigerGraphicScene *s = trigerScene();
    const bool altHeld = s && s->altHoldDown();
    if (mAltDragArmed && !altHeld) {
        unsetItemCursor(mCopyLockItem);
        unsetItemCursor(mDragCopyItem);
        mAltDragArmed = false;
        mDragSourceItem = nullptr;
        mCopyLockItem = nullptr;
        mDragStartPos = QPointF();
        mDragMovedOffset = QPointF();
        if (!mDragCopyItem) {
            refreshCursor();
            return false;
        }
    } else if (mAltDragArmed) {
        setCursor(dragCopyCursor());
    } else if (!mDragCopyItem) {
        return false;
    }
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (mDragSourceItem && !mDragCopyItem && altHeld && leftHeld) {
        QMap<QString, QVariant> params = mDragSourceItem->dumpSaveParams();
        const QString name = params.value(QStringLiteral("EditTypeName")).toString();
        params.insert(QStringLiteral("ItemID"), EditItem::newItemID(name));
        EditItemMeta *meta = getEditItemMeta(name);
        EditItem *copy = meta && meta->createByData ? meta->createByData(params, this) : nullptr;
        if (copy) {
            mDragCopyItem = copy;
            afterNewItem(copy);
            copy->onItemCopy();
            mUnredo->commitEditNew(copy);
            mDragSourceItem = nullptr;
            mDragStartPos = event->scenePos();
            mDragMovedOffset = QPointF();
        }
    }
    if (mDragCopyItem && leftHeld) {
        if (!hasEditItem(mDragCopyItem)) {
            qWarning() << "[TrigerGraphicEditManage::handleAltDragCopyMove] Drag copy item is unavailable";
            clearAltDragState();
            event->accept();
            refreshCursor();
            return true;
        }
        QPointF offset = event->scenePos() - mDragStartPos;
        const bool shift = (s && s->shiftHoldDown()) || event->modifiers().testFlag(Qt::ShiftModifier);
        if (shift) {
            if (qAbs(offset.x()) > qAbs(offset.y()))
                offset.setY(0);
            else
                offset.setX(0);
        }
        const QPointF rounded(qRound(offset.x()), qRound(offset.y()));
        const QPoint step((rounded - mDragMovedOffset).toPoint());
        if (!step.isNull()) {
            if (!mDragCopyItem->adjustPos(step, false)) {
                if (QGraphicsItem *graphics = mDragCopyItem->graphicsItem())
                    mDragCopyItem->setPosAndSyncParams(graphics->pos() + step);
            }
            mDragMovedOffset += step;
        }
        if (QGraphicsItem *graphics = mDragCopyItem->graphicsItem())
            graphics->setCursor(dragCopyCursor());
        event->accept();
        return true;
    }
    if (mAltDragArmed)
        event->accept();
    return mAltDragArmed;
}

bool TrigerGraphicEditManage::handleAltDragCopyRelease(QGraphicsSceneMouseEvent *event)
{
    if (!event || !mCurrentEditMeta)
        return false;
    if (mDragCopyItem && !hasEditItem(mDragCopyItem)) {
        qWarning() << "[TrigerGraphicEditManage::handleAltDragCopyRelease] Drag copy item is no longer managed";
        mDragCopyItem = nullptr;
    }
    if (mCopyLockItem && !hasEditItem(mCopyLockItem)) {
        qWarning() << "[TrigerGraphicEditManage::handleAltDragCopyRelease] Copy lock item is no longer managed";
        mCopyLockItem = nullptr;
    }
    if (mDragCopyItem) {
        mUnredo->commitEditChange(mDragCopyItem);
        if (hasEditItem(mDragCopyItem))
            unsetItemCursor(mDragCopyItem);
        unsetItemCursor(mCopyLockItem);
        clearAltDragState();
    } else if (mAltDragArmed) {
        unsetItemCursor(mCopyLockItem);
        clearAltDragState();
    } else {
        return false;
    }
    event->accept();
    refreshCursor();
    return true;
}

void TrigerGraphicEditManage::refreshCursor()
{
    if (mAltDragArmed && mCopyLockItem)
        setCursor(dragCopyCursor());
    else if (QCursor *preEdit = mEditActions ? mEditActions->getPreEditCursor() : nullptr)
        setCursor(*preEdit);
    else
        setCursor(Qt::ArrowCursor);
}

bool TrigerGraphicEditManage::handleTabKey()
{
    return mCurrentEditMeta && mCurrentEditMeta->tabKey && mCurrentEditMeta->tabKey(this);
}
