// Mouse, wheel and key input of the capture selection.

#include "trigergraphicrectselectitem.h"
#include "trigergraphicrectselectitem_guard.h"
#include "trigergraphicrectselectitem_p.h"

#include "rectanimationtimer.h"

#include "zorcursor.h"
#include "zordevicepointer.h"
#include "zorkeymouseutils.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "uielementfinderthreadwarp.h"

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

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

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

void TrigerGraphicRectSelectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && mPolygonDrawing) {
        mPolygonSelectBuilder.addPoint(event->scenePos());
        finishPolygonSelection();
        event->accept();
        return;
    }
    event->ignore();
}

void TrigerGraphicRectSelectItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && mRegionOperation != ZorMultiScreenShot::RegionNone) {
        event->accept();
        cancelRegionEdit();
        return;
    }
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
        return pathMousePress(pos);
    const QPoint rounded = pos.toPoint();
    if (mStatus != StatusCustom) {
        const bool quick = viewIsQuickShot();
        const QPoint start = quick ? viewQuickShotStartPos() - mScreenOrigin : rounded;
        mPressPoint = mLastPoint = start;
        mPressDevice = mLastDevice = devicePixelAt(quick ? QPointF(start) : pos);
        mPressCorner = quick ? QPointF(start) : devicePixelCorner(pos);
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
    // An edge is taken by the device pixel on it: the pointer goes there.
    const QRect pressDeviceRect = deviceRect();
    QPoint pressed = devicePixelAt(pos);
    if (isEdge(hit)) {
        if (hit & RectSelection::HandleLeft)
            pressed.setX(pressDeviceRect.left());
        else if (hit & RectSelection::HandleRight)
            pressed.setX(pressDeviceRect.right());
        if (hit & RectSelection::HandleTop)
            pressed.setY(pressDeviceRect.top());
        else if (hit & RectSelection::HandleBottom)
            pressed.setY(pressDeviceRect.bottom());
    }
    if (p != rounded)
        zorPutDevicePointer(pressed);
    mPressPoint = p;

    QPointer<TrigerGraphicRectSelectItem> guard(this);
    mDrawingNewRect = mRectSelection.rect().isEmpty();
    if (mDrawingNewRect) {
        mPressDevice = devicePixelAt(pos);
        mPressCorner = devicePixelCorner(pos);
    }
    const QPointF start = mDrawingNewRect ? mPressCorner : edgePoint(p, mRectSelection.rect());
    // A move keeps the offset the press had, so that crossing the centre
    // does not shift the rectangle by a pixel.
    mMoveOffset = start - QPointF(p);
    mDeviceDragging = false;
    if (mRectSelection.dragStart(RectSelection::HandleNone, start)) {
        // The same drag on the device pixels, which the rectangle follows.
        if (!mDrawingNewRect) {
            mDeviceDrag = RectSelection();
            mDeviceDrag.aspectRatio = mRectSelection.aspectRatio;
            mDeviceDrag.setRect(QRectF(pressDeviceRect));
            const int handle = hit == RectSelection::HandleOutside ? hit : mRectSelection.activeHandle;
            mDeviceDrag.activeHandle = handle;
            mDeviceDragging = mDeviceDrag.dragStart(handle, deviceDragPoint(pressed)) != RectSelection::HandleNone;
            if (mDeviceDragging && hit == RectSelection::HandleOutside)
                setDeviceRect(mDeviceDrag.rect().toRect());
        }
        if (!mDeviceDragging)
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
    if (!mLeftPressed)
        return;
    const QPoint p = pos.toPoint();
    // A step of one device pixel at a ratio above 1 may leave the scene
    // point where it was.
    const QPoint device = devicePixelAt(pos);
    if (p == mLastPoint && device == mLastDevice)
        return;
    mLastDevice = device;
    // Whole pixels, so that a moved region stays on the pixel grid.
    const QPointF delta = QPointF(p - mLastPoint);
    mLastPoint = p;
    if (!isRectInteraction()) {
        if (mMovingRegion) {
            moveRegionBy(delta);
        } else if (mPolygonDrawing) {
            mPolygonSelectBuilder.setPreviewPoint(pos);
            clearFreeSelectPreviewMaskImage();
            update();
        } else if (mFreeDrawing) {
            extendFreeStroke(pos);
        }
        return;
    }

    if (mActiveCorner >= 0) {
        dragCornerTo(pos);
        return;
    }
    if (mStatus == StatusPreset) {
        // A proposal becomes the user's own rectangle only once the drag has
        // left the press pixel on both axes (device pixels: on another
        // monitor a scene coordinate may be the press point's again).
        if (device.x() == mPressDevice.x() || device.y() == mPressDevice.y() ||
            QLineF(QPointF(device), QPointF(mPressDevice)).length() < kMinDragStart)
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
        leftMousePressEvent(mPressCorner, event);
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
    if (mDeviceDragging) {
        mDeviceDrag.dragMove(shift, shift, space, alt, deviceDragPoint(device), QRectF(deskDeviceRect()));
        setDeviceRect(mDeviceDrag.rect().toRect());
        return;
    }
    // A new rectangle keeps the press pixel and ends at the pointer; an
    // existing edge is dragged by the pixel beside it.
    QPointF to = mDrawingNewRect ? devicePixelCorner(pos) : pos;
    if (mRectSelection.activeHandle == RectSelection::HandleInside)
        to = pos + mMoveOffset;
    else if (!mDrawingNewRect)
        to = edgePoint(pos, mRectSelection.rect());
    mRectSelection.dragMove(shift, shift, space, alt, to, mBoundingRect);
    if (mDrawingNewRect && !shift && !space && !alt)
        setDrawnRect(mPressDevice, devicePixelAt(pos));
    else
        setRect(mRectSelection.rect());
}

QPointF TrigerGraphicRectSelectItem::deviceDragPoint(const QPoint &device) const
{
    // A move takes the pointer as it is; an edge is dragged by the pixel
    // beside it, as the scene's drag does (edgePoint).
    if (mDeviceDrag.activeHandle == RectSelection::HandleInside)
        return QPointF(device);
    return edgePoint(QPointF(device), mDeviceDrag.rect());
}

void TrigerGraphicRectSelectItem::setDrawnRect(const QPoint &pressed, const QPoint &pointer)
{
    // The pressed pixel and the pixel under the pointer are both corners of
    // the rectangle, whichever way it was drawn, each on its own monitor:
    // one rectangle for one pair of corner pixels, and a drag reaches the
    // last column and row of a monitor. Shown as the monitor of its
    // top-left corner shows it.
    const QRect device(QPoint(std::min(pressed.x(), pointer.x()), std::min(pressed.y(), pointer.y())),
                       QPoint(std::max(pressed.x(), pointer.x()), std::max(pressed.y(), pointer.y())));
    if (!setDeviceRect(device))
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
    if (!isRectInteraction()) {
        pathMouseRelease(pos);
        return;
    }
    if (mActiveCorner >= 0) {
        mActiveCorner = -1;
        update();
        return;
    }
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    mDeviceDragging = false;
    if (mStatus != StatusPreset) {
        if (mRectSelection.activeHandle == RectSelection::HandleNone) {
            update();
            return;
        }
        mRectSelection.dragEnd(pos);
        setRect(mRectSelection.rect());
        if (mRegionOperation != ZorMultiScreenShot::RegionNone) {
            completeRegionEdit(rectPath(mCurRect));
            return;
        }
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
        // At least the pressed pixel.
        setDrawnRect(mPressDevice, devicePixelAt(pos));
        if (!guard)
            return;
        mRectSelection.notifyChanged();
        if (!guard)
            return;
    }
    if (mRegionOperation != ZorMultiScreenShot::RegionNone) {
        completeRegionEdit(rectPath(mCurRect));
        return;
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
    const SelectOperationGuard guard(this, &mOperationSerial, "rightMouseReleaseEvent");
    if (event)
        event->accept();
    if (mPolygonDrawing) {
        if (finishPolygonSelection())
            return;
        if (mRegionOperation != ZorMultiScreenShot::RegionNone) {
            cancelRegionEdit();
            return;
        }
        withdrawRegion("clearing polygon selection", "resetting polygon selection");
        return;
    }
    if (mRegionOperation != ZorMultiScreenShot::RegionNone) {
        cancelRegionEdit();
        return;
    }
    switch (mStatus) {
    case StatusPreset:
        viewExitShot();
        return;
    case StatusCustom: {
        viewEndQuickShot();
        if (!guard.held("ending the quick shot"))
            return;
        const bool region = hasFreeSelectPath();
        if (!region && (ZorMultiScreenShot::isPathSelectMode(mSelectMode) || mCurRect.isEmpty())) {
            setStatus(StatusPreset);
            guard.held("setting preset status");
            return;
        }
        if (mSelectMode == ZorMultiScreenShot::SelectWindow && region) {
            clearFreeSelectPath();
            setRect(QRectF());
            if (!guard.held("clearing window selection"))
                return;
            mUiDetectionActive = true;
            setStatus(StatusPreset);
            if (!guard.held("setting preset status"))
                return;
            emit sigSelectModeChanged();
            return;
        }
        if (!region) {
            // The rectangle under the cursor is proposed again.
            setStatus(StatusPreset);
            if (!guard.held("setting preset status"))
                return;
            emit sigSelectModeChanged();
            return;
        }
        if (!withdrawRegion("clearing path selection", "resetting path selection"))
            return;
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
    if (mStatus == StatusPreset) {
        wheelThroughElementTree(event->scenePos().toPoint(), delta);
        return;
    }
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

void TrigerGraphicRectSelectItem::wheelThroughElementTree(QPoint scenePoint, int delta)
{
    // The scene's wheel events carry no scroll phase: a touchpad's gesture
    // is held to one step by the wheel's 50 ms limit above.
    if (mUiDetectionType != DetectionElements || !mUiDetector || !mUiDetectionActive
        || !(gSet.screenshotWheelFunction & kWheelElementTreeBit))
        return;
    if (delta > 0)
        mUiDetector->AsyncGetParantWinRect(scenePoint);
    else
        mUiDetector->AsyncGetChildWinRect(scenePoint);
}

void TrigerGraphicRectSelectItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const QPointF pos = event->scenePos();
    if (!isRectInteraction()) {
        pathHover(pos);
        return;
    }
    if (mStatus == StatusPreset) {
        refreshPresetRect(pos.toPoint());
        clearCornerAdjusterHoverState();
        return;
    }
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

// ---------------------------------------------------------------------------
// Free-hand and polygon regions

bool TrigerGraphicRectSelectItem::pathMousePress(const QPointF &pos)
{
    if (hasFreeSelectPath() && mRegionOperation == ZorMultiScreenShot::RegionNone) {
        // A finished region: a press inside moves it, one outside does nothing.
        if (!mCurRect.contains(pos))
            return true;
        if (mEditMode)
            return false;
        mMovingRegion = true;
        mLeftPressed = true;
        mLastPoint = mPressPoint = pos.toPoint();
        emit sigSectionChangeBegin();
        return true;
    }
    if (!ZorMultiScreenShot::isPathSelectMode(mSelectMode))
        return false;
    if (mSelectMode == ZorMultiScreenShot::SelectPolygon && mPolygonDrawing) {
        mPolygonSelectBuilder.addPoint(pos);
        mPolygonSelectBuilder.setPreviewPoint(pos);
        clearFreeSelectPreviewMaskImage();
        mLeftPressed = true;
        mLastPoint = pos.toPoint();
        update();
        return true;
    }

    QPointer<TrigerGraphicRectSelectItem> guard(this);
    clearFreeSelectPath();
    setStatus(StatusCustom);
    if (!guard) {
        qWarning("[TrigerGraphicRectSelectItem::leftMousePressEvent] Item was destroyed while setting custom status");
        return true;
    }
    if (mSelectMode == ZorMultiScreenShot::SelectPolygon) {
        mPolygonSelectBuilder.setCornerRadius(gSet.screenshotPolygonCornerRadius);
        mPolygonSelectBuilder.begin(pos);
        mPolygonDrawing = true;
        mMovingRegion = false;
    } else {
        mFreeSelectBuilder.begin(pos);
        mFreeSelectBuilder.refreshPreviewFillPath();
        clearFreeSelectPreviewMaskImage();
        mFreeSelectPrevPoint = mFreeSelectCurPoint = mFreeSelectBuilder.beginPoint();
        mFreeSelectTimer.start();
        qInfo().noquote() << "[TrigerGraphicRectSelectItem::leftMousePressEvent] Free select begin"
                             << "pos:" << pos;
        mFreeDrawing = true;
    }
    mLeftPressed = true;
    mLastPoint = mPressPoint = pos.toPoint();
    emit sigSectionChangeBegin();
    if (!guard) {
        qWarning("[TrigerGraphicRectSelectItem::leftMousePressEvent] Item was destroyed while beginning the "
                 "selection change");
        return true;
    }
    update(QRectF(pos.x() - 12.5, pos.y() - 12.5, 25.0, 25.0));
    return true;
}

void TrigerGraphicRectSelectItem::moveRegionBy(const QPointF &delta)
{
    if (qAbs(delta.x()) < 1e-12 && qAbs(delta.y()) < 1e-12)
        return;
    // Kept inside the desktop on every side.
    QRectF moved = mCurRect.translated(delta);
    if (moved.left() < mBoundingRect.left())
        moved.moveLeft(mBoundingRect.left());
    if (moved.right() > mBoundingRect.right())
        moved.moveRight(mBoundingRect.right());
    if (moved.top() < mBoundingRect.top())
        moved.moveTop(mBoundingRect.top());
    if (moved.bottom() > mBoundingRect.bottom())
        moved.moveBottom(mBoundingRect.bottom());
    const QRectF old = mCurRect;
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    setRect(moved); // announces the change
    if (!guard)
        return;
    update(old.united(moved).adjusted(-12.0, -12.0, 12.0, 12.0));
}

void TrigerGraphicRectSelectItem::extendFreeStroke(const QPointF &pos)
{
    QRectF changed = mFreeSelectBuilder.moveTo(pos);
    mFreeSelectBuilder.setPreviewPointLimit(0);
    changed = changed.united(mFreeSelectBuilder.refreshPreviewFillPath());
    mFreeSelectPrevPoint = mFreeSelectCurPoint;
    mFreeSelectCurPoint = mFreeSelectBuilder.previewPoint();
    mFreeSelectTimer.restart();
    if (changed.isEmpty())
        changed = QRectF(pos, QSizeF(1.0, 1.0));
    const double grow = std::max(qRound(mBorderWidth) + 6.0, 12.0);
    update(changed.adjusted(-grow, -grow, grow, grow));
}

void TrigerGraphicRectSelectItem::pathMouseRelease(const QPointF &pos)
{
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    if (mMovingRegion) {
        mMovingRegion = false;
        emit sigSectionChangeEnd();
        if (!guard) {
            qWarning("[TrigerGraphicRectSelectItem::leftMouseReleaseEvent] Item was destroyed while ending "
                     "free-selection movement");
            return;
        }
        updateShape();
        update();
        return;
    }
    if (mSelectMode == ZorMultiScreenShot::SelectPolygon) {
        update(); // the polygon goes on with the next click
        return;
    }
    if (mSelectMode == ZorMultiScreenShot::SelectFree && mFreeDrawing)
        finishFreeStroke(pos);
}

void TrigerGraphicRectSelectItem::finishFreeStroke(const QPointF &pos)
{
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    QPainterPath path;
    if (mFreeSelectBuilder.hasEnoughPoints()) {
        QElapsedTimer took;
        took.start();
        path = mFreeSelectBuilder.finish(pos);
        const QRectF bounds = path.boundingRect();
        qInfo().noquote() << "[TrigerGraphicRectSelectItem::leftMouseReleaseEvent] Free select finish"
                          << "finishMs:" << took.elapsed() << "points:" << mFreeSelectBuilder.pointCount()
                          << "finalElements:" << path.elementCount()
                          << "rectArea:" << (bounds.isEmpty() ? 0 : qRound64(bounds.width() * bounds.height()));
        mFreeSelectBuilder.clear();
        mFreeSelectTimer.invalidate();
        mFreeDrawing = mPolygonDrawing = mMovingRegion = false;
    }
    if (path.isEmpty()) {
        // Too short a stroke selects nothing.
        if (mRegionOperation != ZorMultiScreenShot::RegionNone) {
            cancelRegionEdit();
            return;
        }
        clearFreeSelectPath();
        emit sigSectionReset();
        if (!guard) {
            qWarning("[TrigerGraphicRectSelectItem::leftMouseReleaseEvent] Item was destroyed while resetting free "
                     "selection");
            return;
        }
        update();
        return;
    }
    if (mRegionOperation != ZorMultiScreenShot::RegionNone) {
        completeRegionEdit(path);
        return;
    }
    setFreeSelectPath(path);
    if (guard)
        emit sigSectionChangeEnd();
    if (!guard) {
        qWarning("[TrigerGraphicRectSelectItem::leftMouseReleaseEvent] Item was destroyed while ending "
                 "free-selection drawing");
        return;
    }
    updateShape();
    update();
}

bool TrigerGraphicRectSelectItem::withdrawRegion(const char *clearingStep, const char *resettingStep)
{
    const SelectOperationGuard guard =
        SelectOperationGuard::joining(this, &mOperationSerial, "rightMouseReleaseEvent");
    clearFreeSelectPath();
    setRect(QRectF());
    if (!guard.held(clearingStep))
        return false;
    emit sigSectionReset();
    if (!guard.held(resettingStep))
        return false;
    updateShape();
    update();
    return true;
}

void TrigerGraphicRectSelectItem::pathHover(const QPointF &pos)
{
    if (mPolygonDrawing) {
        const QRectF before = mPolygonSelectBuilder.previewPath().boundingRect();
        mPolygonSelectBuilder.setPreviewPoint(pos);
        clearFreeSelectPreviewMaskImage();
        const QRectF after = mPolygonSelectBuilder.previewPath().boundingRect();
        update(before.united(after).adjusted(-12.0, -12.0, 12.0, 12.0));
        setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, mPixelRatio));
        clearCornerAdjusterHoverState();
        return;
    }
    if (hasFreeSelectPath() && mRegionOperation == ZorMultiScreenShot::RegionNone) {
        if (mCurRect.contains(pos) && !mEditMode)
            setCursor(Qt::SizeAllCursor);
        else
            setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, mPixelRatio));
        clearCornerAdjusterHoverState();
    }
}
