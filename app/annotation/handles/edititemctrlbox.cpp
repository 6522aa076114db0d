#include "edititemctrlbox.h"

#include "edititem.h"
#include "trigeredititemunredo.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorarrow.h"
#include "zorsettings.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// sqrt(2) in single precision: the view scale is measured along the diagonal.
constexpr double kDiagonal = 1.4142135381698608;
const QColor kRemoveFill(231, 63, 50);

} // namespace

EditItemCtrlBox::EditItemCtrlBox(QGraphicsItem *owner)
    : mOwner(owner)
    , mOwnerItem(dynamic_cast<EditItem *>(owner))
{
}

void EditItemCtrlBox::addRotateCtrlButton(const QPoint &cell) { addCtrlButton({cell, QChar(kRotateGlyph), {}}); }
void EditItemCtrlBox::addZoomCtrlButton(const QPoint &cell) { addCtrlButton({cell, QChar(kZoomGlyph), {}}); }
void EditItemCtrlBox::addRemoveCtrlButton(const QPoint &cell) { addCtrlButton({cell, QChar(kRemoveGlyph), {}}); }
void EditItemCtrlBox::addCtrlButton(const EditItemCtrlButton &button) { mButtons.append(button); }

QTransform EditItemCtrlBox::ownerToView() const
{
    return mOwnerItem ? mOwnerItem->transformToScreen() : QTransform();
}

QPointF EditItemCtrlBox::contentCenterInScene() const
{
    return mOwner ? mOwner->mapToScene(mContentRect.center()) : mContentRect.center();
}

void EditItemCtrlBox::setContentRect(const QRectF &rect)
{
    mContentRect = rect;
    auto *scene = mOwner ? qobject_cast<TrigerGraphicScene *>(mOwner->scene()) : nullptr;
    mPixelRatio = scene ? scene->getPixelRatioByScenePt(contentCenterInScene()) : 1.0;
    calcCtrlRect();
}

void EditItemCtrlBox::calcCtrlRect()
{
    const QTransform t = ownerToView();
    const double scale = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(1, 1))).length() / kDiagonal;
    mUnit = scale == 0 ? mPixelRatio : mPixelRatio / scale;
    mCtrlRect = mContentRect.adjusted(-mUnit, -mUnit, mUnit, mUnit);
}

QRectF EditItemCtrlBox::buttonArea() const
{
    const double pitch = (2.0 * mButtonRadius + mButtonSpacing) * mUnit;
    const double minimum = (2.0 * mButtonRadius + 6) * mUnit;
    int maxFromStartX = -1, maxFromEndX = -1, maxFromStartY = -1, maxFromEndY = -1;
    for (const EditItemCtrlButton &button : mButtons) {
        if (button.cell.x() >= 0)
            maxFromStartX = qMax(maxFromStartX, button.cell.x());
        else
            maxFromEndX = qMax(maxFromEndX, -button.cell.x() - 1);
        if (button.cell.y() >= 0)
            maxFromStartY = qMax(maxFromStartY, button.cell.y());
        else
            maxFromEndY = qMax(maxFromEndY, -button.cell.y() - 1);
    }
    const double needW = (maxFromStartX >= 0 && maxFromEndX >= 0) ? pitch * (maxFromStartX + maxFromEndX + 1) : 0;
    const double needH = (maxFromStartY >= 0 && maxFromEndY >= 0) ? pitch * (maxFromStartY + maxFromEndY + 1) : 0;
    const double width = qMax(qMax(needW, minimum), mCtrlRect.width());
    const double height = qMax(qMax(needH, minimum), mCtrlRect.height());
    QRectF area(0, 0, width, height);
    area.moveCenter(mCtrlRect.center());
    return area;
}

QRectF EditItemCtrlBox::buttonViewRect(const EditItemCtrlButton &button) const
{
    const QRectF area = buttonArea();
    const double pitch = (2.0 * mButtonRadius + mButtonSpacing) * mUnit;
    const double x = button.cell.x() >= 0 ? area.left() + button.cell.x() * pitch
                                          : area.right() + (button.cell.x() + 1) * pitch;
    const double y = button.cell.y() >= 0 ? area.top() + button.cell.y() * pitch
                                          : area.bottom() + (button.cell.y() + 1) * pitch;
    const QPointF centre = ownerToView().map(QPointF(x, y));
    const double side = 2.0 * mButtonRadius * mPixelRatio;
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

QRectF EditItemCtrlBox::clacBoundRect()
{
    calcCtrlRect();
    const double grow = (mButtonRadius + 3) * mUnit;
    return buttonArea().adjusted(-grow, -grow, grow, grow);
}

QRectF EditItemCtrlBox::ctrlRect()
{
    calcCtrlRect();
    return mCtrlRect;
}

bool EditItemCtrlBox::onAnyButton(const QPointF &viewPos) const
{
    for (const EditItemCtrlButton &button : mButtons) {
        if (buttonViewRect(button).contains(viewPos))
            return true;
    }
    return false;
}

EditItemCtrlBox::CtrlMode EditItemCtrlBox::hitTest(const QPointF &itemPos)
{
    const QPointF viewPos = ownerToView().map(itemPos);
    mHitButton = -1;
    if (mOwner && mOwner->hasFocus()) {
        for (int i = 0; i < mButtons.size(); ++i) {
            if (!buttonViewRect(mButtons.at(i)).contains(viewPos))
                continue;
            mHitButton = i;
            switch (mButtons.at(i).icon.unicode()) {
            case kRotateGlyph:
                return Rotate;
            case kZoomGlyph:
                return Zoom;
            case kRemoveGlyph:
                return Remove;
            default:
                return Custom;
            }
        }
    }
    if (!mMoveEnabled)
        return None;
    const double margin = mButtonRadius * mUnit;
    if (!buttonArea().adjusted(-margin, -margin, margin, margin).contains(itemPos) || onAnyButton(viewPos))
        return None;
    const QRectF inner = mCtrlRect.adjusted(margin, margin, -margin, -margin);
    if (inner.width() > 0 && inner.height() > 0 && inner.contains(itemPos))
        return None;
    return Move;
}

bool EditItemCtrlBox::handleMouseHover(QGraphicsSceneHoverEvent *event)
{
    calcCtrlRect();
    mMode = hitTest(event->pos());
    if (mOwner && mMode == Move)
        mOwner->setCursor(Qt::SizeAllCursor);
    else if (mOwner && mMode != None)
        mOwner->setCursor(Qt::ArrowCursor);
    return mMode != None;
}

bool EditItemCtrlBox::handleMousePress(QGraphicsSceneMouseEvent *event)
{
    if (mMode == None || !mOwner)
        return false;
    switch (mMode) {
    case Move:
        mPressScenePos = event->scenePos();
        mPressItemPos = mOwner->pos();
        break;
    case Zoom:
        mPressCenter = contentCenterInScene();
        mPressScenePos = event->scenePos();
        mPressTransform = mOwner->transform();
        mPressSize = mOwnerItem ? mOwnerItem->getItemSize() : 0;
        break;
    case Rotate:
        mPressScenePos = event->scenePos();
        mPressTransform = mOwner->transform();
        break;
    case Remove:
        if (mOwnerItem)
            mOwnerItem->deleteThisItem();
        event->accept();
        return true;
    default:
        event->accept();
        return true;
    }
    mOwner->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    event->accept();
    return true;
}

bool EditItemCtrlBox::handleMouseMove(QGraphicsSceneMouseEvent *event)
{
    if (mMode == None || !mOwner)
        return false;
    if (mMode == Move) {
        QPointF target = event->scenePos();
        if (event->modifiers() & Qt::ShiftModifier)
            target = adjustPointToNearestAngle(mPressScenePos, target, 90);
        const QPointF pos = mPressItemPos + (target - mPressScenePos);
        if (mOwnerItem)
            mOwnerItem->setParamsPos(pos);
        mOwner->setPos(pos);
    } else if (mMode == Rotate) {
        const QPointF centre = contentCenterInScene();
        double angle = QLineF(centre, event->scenePos()).angleTo(QLineF(centre, mPressScenePos));
        if (event->modifiers() == Qt::ShiftModifier) {
            const double start = calcTransformAngle(mPressTransform);
            angle = std::round((angle + start) / 45.0) * 45.0 - start;
        }
        const QPointF c = mContentRect.center();
        QTransform transform = mPressTransform;
        transform.translate(c.x(), c.y());
        transform.rotate(angle);
        transform.translate(-c.x(), -c.y());
        if (mOwnerItem)
            mOwnerItem->setParamsTransform(transform);
        mOwner->setTransform(transform);
    } else if (mMode == Zoom) {
        const double pressDistance = QLineF(mPressCenter, mPressScenePos).length();
        // A press on the centre itself gives no scale to follow.
        if (pressDistance > 1e-9 && mOwnerItem) {
            const double distance = QLineF(contentCenterInScene(), event->scenePos()).length();
            mOwnerItem->setItemSize(mPressSize * distance / pressDistance, mContentRect.center());
            calcCtrlRect();
        }
    }
    event->accept();
    return true;
}

bool EditItemCtrlBox::handleMouseRelease(QGraphicsSceneMouseEvent *event)
{
    if (mMode == None)
        return false;
    if (mMode == Move || mMode == Zoom || mMode == Rotate) {
        TrigerGraphicEditManage *session = mOwnerItem ? mOwnerItem->manager() : nullptr;
        if (session && session->unredo())
            session->unredo()->commitEditChange(mOwnerItem);
        if (mOwner)
            mOwner->setCacheMode(QGraphicsItem::NoCache);
    } else if (mMode == Custom && mHitButton >= 0 && mHitButton < mButtons.size()) {
        const auto clicked = mButtons.at(mHitButton).clicked;
        if (clicked)
            clicked(event);
    }
    mMode = None;
    event->accept();
    return true;
}

void EditItemCtrlBox::paint(QPainter *painter)
{
    if (!mOwner || !mOwnerItem)
        return;
    const bool focused = mOwner->hasFocus();
    if (!focused && !mOwnerItem->hovered())
        return;
    calcCtrlRect();
    const QTransform t = ownerToView();
    painter->save();
    painter->setTransform(t.inverted() * painter->transform());
    QPen frame(Qt::white, 1, focused ? Qt::SolidLine : Qt::DashLine);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
    QPainterPath path;
    path.addRect(mCtrlRect);
    painter->drawPath(t.map(path));
    if (focused && (!mButtonsOnHover || mOwnerItem->hovered())) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QFont font(QStringLiteral("ZorbelIconfont"));
        font.setPixelSize(qMax(1, int(mButtonRadius * 1.2 * mPixelRatio)));
        painter->setFont(font);
        painter->setPen(QPen(Qt::white, 2));
        for (const EditItemCtrlButton &button : mButtons) {
            const QRectF square = buttonViewRect(button);
            painter->setBrush(button.icon.unicode() == kRemoveGlyph ? kRemoveFill : gSet.appearanceThemeColor);
            const double radius = 4 * mPixelRatio;
            painter->drawRoundedRect(square, radius, radius, Qt::RelativeSize);
            painter->drawText(square, Qt::AlignCenter, QString(button.icon));
        }
    }
    painter->restore();
}
