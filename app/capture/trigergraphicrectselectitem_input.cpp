// Mouse, wheel and key input of the capture selection.

#include "trigergraphicrectselectitem.h"
#include "trigergraphicrectselectitem_p.h"

#include "rectanimationtimer.h"

#include "zorcursor.h"
#include "zorkeymouseutils.h"
#include "zorsettings.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QPointer>

#include <algorithm>

namespace {

constexpr double kMaxCornerRadius = 60.0;
constexpr double kMinAdjusterSpan = 128.0;
constexpr double kCornerHoverDistance = 64.0;
constexpr double kCornerAdjusterRepaint = 161.0;
constexpr double kMinDragStart = 3.0;
constexpr double kMinWheelShrinkSide = 5.0;

bool isEdge(int hit) { return (hit & RectSelection::EdgeMask) != 0; }

// A press or move point one pixel further right (down) when it lies at or
// right of (below) the centre of the rectangle: there the pointer names the
// pixel left of (above) the edge it drags.
QPointF edgePoint(QPointF p, const QRectF &rect)
{
    if (rect.isEmpty())
        return p;
    if (p.x() >= rect.center().x())
        p.rx() += 1.0;
    if (p.y() >= rect.center().y())
        p.ry() += 1.0;
    return p;
}

} // namespace

using namespace ZorSelectLog;

// ---------------------------------------------------------------------------
// Dispatch

void TrigerGraphicRectSelectItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const Qt::MouseButton selectButton = viewIsQuickShot() ? viewQuickShotButton() : Qt::LeftButton;
    if (event->button() == selectButton) {
        if (leftMousePressEvent(event->scenePos(), event))
            event->accept();
        else
            event->ignore();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        event->ignore();
        return;
    }
    // Kept, so that the release reaches this item.
    event->accept();
}

QString TrigerGraphicRectSelectItem::invalidMouseState(const char *method, const char *what,
                                                       QGraphicsSceneMouseEvent *event) const
{
    QString eventText = QStringLiteral("null");
    if (event)
        eventText = QStringLiteral("%1 pos=%2 scenePos=%3 button=%4 buttons=%5")
                        .arg(QString::number(event->type()),
                             QStringLiteral("%1,%2").arg(event->pos().x()).arg(event->pos().y()),
                             QStringLiteral("%1,%2").arg(event->scenePos().x()).arg(event->scenePos().y()),
                             QString::number(event->button()), QString::number(int(event->buttons())));
    return QStringLiteral("[TrigerGraphicRectSelectItem::%1] Invalid mouse %2 state this=%3 scene=%4 graphicsView=%5 "
                          "event=%6 status=%7 editMode=%8 moving=%9 curRect=%10")
        .arg(QLatin1String(method), QLatin1String(what), hexText(this), hexText(scene()), hexText(firstView()),
             eventText, QString::number(mStatus), boolText(mEditMode), boolText(mMoving), rectText(mCurRect));
}

void TrigerGraphicRectSelectItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event || !scene() || !firstView()) {
        qWarning().noquote() << invalidMouseState("mouseMoveEvent", "move", event);
        if (event)
            event->ignore();
        return;
    }
    const Qt::MouseButton selectButton = viewIsQuickShot() ? viewQuickShotButton() : Qt::LeftButton;
    if ((event->buttons() & selectButton) || (selectButton == Qt::NoButton && event->buttons() == Qt::NoButton))
        leftMouseMoveEvent(event->scenePos(), event);
}

void TrigerGraphicRectSelectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event || !scene() || !firstView()) {
        qWarning().noquote() << invalidMouseState("mouseReleaseEvent", "release", event);
        if (event)
            event->ignore();
        return;
    }
    const Qt::MouseButton selectButton = viewIsQuickShot() ? viewQuickShotButton() : Qt::LeftButton;
    if (event->button() == selectButton)
        leftMouseReleaseEvent(event->scenePos(), event);
    else if (event->button() == Qt::RightButton)
        rightMouseReleaseEvent(event->scenePos(), event);
    else
        event->ignore();
}

void TrigerGraphicRectSelectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) { event->ignore(); }

void TrigerGraphicRectSelectItem::keyPressEvent(QKeyEvent *event)
{
    Q_UNUSED(event)
    update();
}

void TrigerGraphicRectSelectItem::keyReleaseEvent(QKeyEvent *event)
{
    Q_UNUSED(event)
    update();
}

void TrigerGraphicRectSelectItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    clearCornerAdjusterHoverState();
}

// ---------------------------------------------------------------------------
// Left button

bool TrigerGraphicRectSelectItem::leftMousePressEvent(QPointF pos, QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event)
    if (!isRectInteraction())
        return false;
    const QPoint rounded = pos.toPoint();
    if (mStatus != StatusCustom) {
        const QPoint start = viewIsQuickShot() ? viewQuickShotStartPos() - mScreenOrigin : rounded;
        mPressPoint = mLastPoint = start;
        mLeftPressed = true;
        return true;
    }

    if (cornerAdjustersAvailable() && mCornerHovered && mHoverCorner >= 0 && mHoverCorner <= 3 &&
        QLineF(pos, cornerAdjusterPoint(mHoverCorner)).length() <= 14.0 * mPixelRatio) {
        mActiveCorner = mHoverCorner;
        mLastPoint = rounded;
        mLeftPressed = true;
        return true;
    }
    mActiveCorner = -1;
    mCornerHovered = false;
    const QPoint p = adjustMousePos(rounded);
    const int hit = mRectSelection.hitTest(p);
    if (hit == RectSelection::HandleOutside && !gSet.screenshotAutoDetectBoundaries && viewShotStatus() >= 16)
        return false;
    if (mEditMode && !isEdge(hit) && !(gSet.markLimitContentToSelection && hit != RectSelection::HandleInside))
        return false;
    if (p != rounded)
        QCursor::setPos(p + mScreenOrigin);
    mPressPoint = p;

    QPointer<TrigerGraphicRectSelectItem> guard(this);
    const QPointF start = edgePoint(p, mRectSelection.rect());
    // A move keeps the offset the press had, so that crossing the centre
    // does not shift the rectangle by a pixel.
    mMoveOffset = start - QPointF(p);
    if (mRectSelection.dragStart(RectSelection::HandleNone, start)) {
        setRect(mRectSelection.rect());
        emit sigSectionChangeBegin();
        if (!guard) {
            qWarning("[TrigerGraphicRectSelectItem::leftMousePressEvent] Item was destroyed while beginning the "
                     "selection change");
            return true;
        }
    }
    mLastPoint = mPressPoint;
    mLeftPressed = true;
    return true;
}

QPoint TrigerGraphicRectSelectItem::adjustMousePos(QPoint point) const
{
    const int hit = mRectSelection.hitTest(point);
    QPointF p = point;
    if (hit & RectSelection::HandleLeft)
        p.setX(mCurRect.x());
    else if (hit & RectSelection::HandleRight)
        p.setX(mCurRect.x() + mCurRect.width() - 1);
    if (hit & RectSelection::HandleTop)
        p.setY(mCurRect.y());
    else if (hit & RectSelection::HandleBottom)
        p.setY(mCurRect.y() + mCurRect.height() - 1);
    return p.toPoint();
}

void TrigerGraphicRectSelectItem::leftMouseMoveEvent(QPointF pos, QGraphicsSceneMouseEvent *event)
{
    if (!mLeftPressed || !isRectInteraction())
        return;
    const QPoint p = pos.toPoint();
    if (p == mLastPoint)
        return;
    mLastPoint = p;

    if (mActiveCorner >= 0) {
        dragCornerTo(pos);
        return;
    }
    if (mStatus == StatusPreset) {
        // A proposal becomes the user's own rectangle only once the drag has
        // left the press point on both axes.
        if (p.x() == mPressPoint.x() || p.y() == mPressPoint.y() ||
            QLineF(QPointF(p), QPointF(mPressPoint)).length() < kMinDragStart)
            return;
        QPointer<TrigerGraphicRectSelectItem> guard(this);
        mRectAnimationTimer->stop();
        setStatus(StatusCustom);
        if (!guard) {
            qWarning("[TrigerGraphicRectSelectItem::leftMouseMoveEvent] Item was destroyed while changing selection "
                     "status");
            return;
        }
        mRectSelection.clear();
        setRect(QRectF());
        leftMousePressEvent(QPointF(mPressPoint), event);
        if (!guard)
            return;
        mLastPoint = p;
    }

    const bool quick = viewIsQuickShot();
    const bool shift = !quick && isShiftHoldDown();
    if (!mMoving) {
        update();
        mMoving = true;
    }
    if (mRectSelection.activeHandle == RectSelection::HandleNone)
        return;
    const bool space = !quick && isSpaceHoldDown();
    const bool alt = !quick && isAltHoldDown();
    const QPointF to = mRectSelection.activeHandle == RectSelection::HandleInside
                           ? pos + mMoveOffset
                           : edgePoint(pos, mRectSelection.rect());
    mRectSelection.dragMove(shift, shift, space, alt, to, QRectF(mBoundingRect.toAlignedRect()));
    setRect(mRectSelection.rect());
}

void TrigerGraphicRectSelectItem::dragCornerTo(const QPointF &pos)
{
    const double x = mCurRect.x(), y = mCurRect.y(), w = mCurRect.width(), h = mCurRect.height();
    double e = 0.0;
    switch (mActiveCorner) {
    case 0:
        e = std::min(pos.x() - x, pos.y() - y);
        break;
    case 1:
        e = std::min(x + w - pos.x(), pos.y() - y);
        break;
    case 2:
        e = std::min(x + w - pos.x(), y + h - pos.y());
        break;
    default:
        e = std::min(pos.x() - x, y + h - pos.y());
        break;
    }
    const double radius = std::max(0.0, std::min({std::min(w, h) / 2.0, kMaxCornerRadius, e}));
    const double old = mRoundRadius;
    mRoundRadius = radius;
    const double g = 2.0 * (80.0 * mPixelRatio + mBorderMargin + 4.0 + std::max(old, radius));
    update(mCurRect.adjusted(-g, -g, g, g));
    emit sigRoundRadiusChange(radius);
}

void TrigerGraphicRectSelectItem::leftMouseReleaseEvent(QPointF pos, QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event)
    mLeftPressed = false;
    mMoving = false;
    if (!isRectInteraction())
        return;
    if (mActiveCorner >= 0) {
        mActiveCorner = -1;
        update();
        return;
    }
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    if (mStatus != StatusPreset) {
        if (mRectSelection.activeHandle == RectSelection::HandleNone) {
            update();
            return;
        }
        mRectSelection.dragEnd(pos);
        setRect(mRectSelection.rect());
        emit sigSectionChangeEnd();
        if (!guard) {
            qWarning("[TrigerGraphicRectSelectItem::leftMouseReleaseEvent] Item was destroyed while emitting "
                     "sigSectionChangeEnd");
            return;
        }
        updateShape();
        update();
        return;
    }

    // A click without a drag takes the proposed rectangle, or the clicked
    // pixel when nothing was proposed.
    if (mSelectMode == ZorMultiScreenShot::SelectWindow && mCurRect.isEmpty())
        return;
    setStatus(StatusCustom);
    if (!guard) {
        qWarning("[TrigerGraphicRectSelectItem::leftMouseReleaseEvent] Item was destroyed while setting custom status");
        return;
    }
    if (mCurRect.isEmpty()) {
        const QPoint end = pos.toPoint();
        QRectF spanned = QRectF(QPointF(mPressPoint), QPointF(end)).normalized();
        if (spanned.width() <= 0)
            spanned.setWidth(1);
        if (spanned.height() <= 0)
            spanned.setHeight(1);
        mRectSelection.setRect(spanned);
        mRectSelection.notifyChanged();
        if (!guard)
            return;
        setRect(spanned);
    }
    emit sigSectionChangeEnd();
    if (!guard) {
        qWarning("[TrigerGraphicRectSelectItem::leftMouseReleaseEvent] Item was destroyed while emitting "
                 "sigSectionChangeEnd");
        return;
    }
    update();
}

// ---------------------------------------------------------------------------
// Right button, wheel, hover

void TrigerGraphicRectSelectItem::rightMouseReleaseEvent(QPointF pos, QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(pos)
    ++mOperationSerial;
    const quint64 serial = mOperationSerial;
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    if (event)
        event->accept();
    switch (mStatus) {
    case StatusPreset:
        viewExitShot();
        return;
    case StatusCustom: {
        viewEndQuickShot();
        if (!guard || serial != mOperationSerial)
            return;
        const bool hadRect = !mCurRect.isEmpty();
        // The rectangle under the cursor is proposed again.
        setStatus(StatusPreset);
        if (!guard || serial != mOperationSerial) {
            qWarning("[TrigerGraphicRectSelectItem::rightMouseReleaseEvent] Operation changed while setting preset "
                     "status");
            return;
        }
        if (hadRect && isRectInteraction())
            emit sigSelectModeChanged();
        return;
    }
    case StatusNone:
        return;
    }
}

void TrigerGraphicRectSelectItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
    const int delta = event->delta();
    if (delta == 0)
        return;
    if (WheelEventLimit(event, 50, false))
        return;
    if (resizePresetWindow(delta))
        return;
    if (!isRectInteraction() || hasFreeSelectPath() || mRegionOperation != ZorMultiScreenShot::RegionNone)
        return;
    if (mStatus != StatusCustom || !(gSet.screenshotWheelFunction & kWheelResizeBit))
        return;
    QRectF next;
    if (delta > 0) {
        next = mCurRect.adjusted(-1, -1, 1, 1);
        if (!mBoundingRect.contains(next))
            return;
    } else {
        next = mCurRect.adjusted(1, 1, -1, -1);
        if (next.width() < kMinWheelShrinkSide || next.height() < kMinWheelShrinkSide)
            return;
    }
    viewSetShotRect(next.toRect());
}

void TrigerGraphicRectSelectItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const QPointF pos = event->scenePos();
    if (isRectInteraction() && mStatus == StatusPreset) {
        refreshPresetRect(pos.toPoint());
        clearCornerAdjusterHoverState();
        return;
    }
    if (!isRectInteraction())
        return;
    const int hit = mRectSelection.hitTest(pos);
    if (mEditMode && hit == RectSelection::HandleInside)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(mRectSelection.cursorFor(hit));
    if (mStatus == StatusCustom && cornerAdjustersAvailable() && hit != RectSelection::HandleOutside)
        trackCornerHover(pos);
    else
        clearCornerAdjusterHoverState();
}

// ---------------------------------------------------------------------------
// Round-corner adjusters

bool TrigerGraphicRectSelectItem::cornerAdjustersAvailable() const
{
    if (mEditMode || !gSet.screenshotEnableRoundRect)
        return false;
    const double inset = mActiveCorner >= 0 ? mRoundRadius : std::max(16.0 * mPixelRatio, mRoundRadius);
    return mCurRect.width() - 2 * inset >= kMinAdjusterSpan && mCurRect.height() - 2 * inset >= kMinAdjusterSpan;
}

QPointF TrigerGraphicRectSelectItem::cornerAdjusterPoint(int corner) const
{
    const double r = std::max(16.0 * mPixelRatio, mRoundRadius);
    const double x = mCurRect.x(), y = mCurRect.y(), w = mCurRect.width(), h = mCurRect.height();
    switch (corner) {
    case 0:
        return QPointF(x + r, y + r);
    case 1:
        return QPointF(x + w - r, y + r);
    case 2:
        return QPointF(x + w - r, y + h - r);
    default:
        return QPointF(x + r, y + h - r);
    }
}

void TrigerGraphicRectSelectItem::trackCornerHover(const QPointF &pos)
{
    int nearest = -1;
    double best = kCornerHoverDistance;
    for (int corner = 0; corner < 4; ++corner) {
        const double d = QLineF(pos, cornerAdjusterPoint(corner)).length();
        if (d <= best && (nearest < 0 || d < best)) {
            nearest = corner;
            best = d;
        }
    }
    if (nearest != mHoverCorner) {
        const double half = kCornerAdjusterRepaint / 2.0;
        for (int corner : {mHoverCorner, nearest}) {
            if (corner < 0)
                continue;
            const QPointF c = cornerAdjusterPoint(corner);
            update(QRectF(c.x() - half, c.y() - half, kCornerAdjusterRepaint, kCornerAdjusterRepaint));
        }
        mHoverCorner = nearest;
    }
    mCornerHovered = nearest >= 0 && best <= 14.0 * mPixelRatio;
    if (mCornerHovered)
        setCursor(ZorCursor::getZorCursor(ZorCursor::RectRound, mPixelRatio));
}

void TrigerGraphicRectSelectItem::clearCornerAdjusterHoverState()
{
    if (mHoverCorner >= 0 && scene()) {
        const double half = kCornerAdjusterRepaint / 2.0;
        const QPointF c = cornerAdjusterPoint(mHoverCorner);
        update(QRectF(c.x() - half, c.y() - half, kCornerAdjusterRepaint, kCornerAdjusterRepaint));
    }
    mHoverCorner = -1;
    mCornerHovered = false;
}
