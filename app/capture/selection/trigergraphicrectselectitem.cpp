#include "trigergraphicrectselectitem.h"
#include "trigergraphicrectselectitem_p.h"

#include "finderoutcome.h"
#include "rectanimationtimer.h"
#include "selectmodestore.h"
#include "trigergraphicscene.h"

#include "zorbordercorner.h"
#include "zorcursor.h"
#include "zorkeymouseutils.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorsettings.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScopedValueRollback>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <algorithm>

namespace {

bool sameRect(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width()) &&
           qFuzzyCompare(a.height(), b.height());
}

// A guarded step of a multi-step operation: false (with the warning) when
// the item went away or a newer operation began while the step ran.
bool stepHeld(const QPointer<TrigerGraphicRectSelectItem> &guard, quint64 serial, quint64 currentSerial,
              const char *method, const char *step)
{
    if (!guard) {
        qWarning("[TrigerGraphicRectSelectItem::%s] Item was destroyed while %s", method, step);
        return false;
    }
    if (serial != currentSerial) {
        qWarning("[TrigerGraphicRectSelectItem::%s] Operation changed while %s", method, step);
        return false;
    }
    return true;
}

} // namespace

using namespace ZorSelectLog;

TrigerGraphicRectSelectItem::TrigerGraphicRectSelectItem(ScreenShotView *view)
    : mView(view)
{
    mRoundRadius = gSet.screenshotEnableRoundRect ? gSet.screenshotRoundRectRatio : 0.0;
    mBorderWidth = gSet.appearanceSelectionBorderWidth;
    mBorderMargin = 2.0 * mBorderWidth;
    mRectSelection.pixelRatio = getPixelRatio();
    mRectSelection.disabledCursorShape = Qt::ForbiddenCursor;
    mRectSelection.edgeGrabHalfWidth = 8.0;
    mRectSelection.changed = [this] { emit sigSectionChange(); };

    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    setAcceptHoverEvents(true);
    setZValue(DefaultZValue);

    mRectAnimationTimer = new RectAnimationTimer(this);
    connect(mRectAnimationTimer, &RectAnimationTimer::rectChanged, this, [this](const QRectF &rect) {
        if (mStatus != StatusPreset)
            return;
        const QScopedValueRollback<bool> step(mAnimationStep, true);
        setRect(rect);
    });
    connectOverlay();
}

TrigerGraphicRectSelectItem::~TrigerGraphicRectSelectItem() { stopUiDetector(); }

// ---------------------------------------------------------------------------
// Lifecycle

int TrigerGraphicRectSelectItem::reset(QPoint origin)
{
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    const quint64 serial = ++mOperationSerial;
    const auto held = [&](const char *step) {
        return stepHeld(guard, serial, guard ? mOperationSerial : 0, "reset", step);
    };
    const auto lost = [&] { return guard ? int(OperationSuperseded) : int(OperationItemDestroyed); };

    clear();
    if (!held("clearing selection"))
        return lost();
    mScreenOrigin = origin;
    connectOverlay();

    mSelectMode = ZorMultiScreenShot::LoadDefaultSelectMode();
    refreshUiDetectionType();

    // Every device pixel of the screens and none beyond: the dimming
    // reaches the last one, a selection stops there.
    QRectF whole;
    if (ZorScreenManager::isInited()) {
        const ZorScreenManager *manager = ZorScreenManager::instance();
        whole = manager->exactRect().translated(-QPointF(manager->wholeRect().topLeft()));
    } else if (scene()) {
        whole = QRectF(QPointF(0, 0), scene()->sceneRect().toAlignedRect().size());
    }
    prepareGeometryChange();
    mBoundingRect = whole;

    if (ZorMultiScreenShot::isPathSelectMode(mSelectMode)) {
        setStatus(StatusCustom);
        if (!held("setting custom status"))
            return lost();
        setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, mPixelRatio));
        emit sigSectionReset();
        if (!held("resetting selection"))
            return lost();
    } else {
        QRectF initialRect;
        const int started = initUiElementFinder(initialRect, serial);
        if (started != FinderStarted)
            return operationOutcomeOfFinderStart(started);
        setStatus(StatusPreset);
        if (!held("setting preset status"))
            return lost();
        // The capture opens with a proposal under the cursor.
        applyInitialDetectedRect(initialRect);
        if (!held("applying initial detector result"))
            return lost();
    }
    emit sigSelectModeChanged();
    if (!held("announcing select mode"))
        return lost();
    return OperationDone;
}

void TrigerGraphicRectSelectItem::clear()
{
    stopUiDetector();
    mRectAnimationTimer->stop();
    mHoverCorner = mActiveCorner = -1;
    mCornerHovered = false;
    prepareGeometryChange();
    mBoundingRect = QRectF();
    mShapePath = QPainterPath();
    clearFreeSelectPath();
    clearRegionEdit();
    mLeftPressed = mMoving = false;
    mDrawnDevice = QRect();
    mDrawnDeviceAs = QRectF();
    resetOverlayDrawing();
    setStatus(StatusNone);
    setRect(QRectF());
    mHasDetectedRect = false;
}

void TrigerGraphicRectSelectItem::setStatus(Status status)
{
    if (mStatus == status)
        return;
    // A proposal still on its way is taken where it is going, so that a click
    // during the movement selects what the user sees arriving.
    if (mStatus == StatusPreset && mRectAnimationTimer->isActive())
        mRectAnimationTimer->snapToTarget();
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    const quint64 serial = mOperationSerial;
    mStatus = status;
    const auto unchanged = [&] { return guard && mOperationSerial == serial && mStatus == status; };

    if (status == StatusCustom && mUiDetector) {
        const UiElementFinderThreadWarp *detector = mUiDetector;
        resetUiDetectorCache();
        if (!unchanged() || mUiDetector != detector) {
            qWarning("[TrigerGraphicRectSelectItem::setStatus] Item or detector changed while resetting detector cache");
            return;
        }
    }
    if (status == StatusPreset) {
        clearFreeSelectPath();
        mLastDetectedWindowRect = QRectF();
        mWindowRectGrowth = 0;
        mRectAnimationTimer->stop();
        clearCornerAdjusterHoverState();
        mActiveCorner = -1;
        emit sigSectionReset();
        if (!unchanged()) {
            qWarning("[TrigerGraphicRectSelectItem::setStatus] Operation changed while resetting selection");
            return;
        }
        setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, 0.0));
        refreshPresetRect(cursorScenePos());
    }
    if (!unchanged()) {
        qWarning("[TrigerGraphicRectSelectItem::setStatus] Operation changed before updating selection shape");
        return;
    }
    updateShape();
}

// ---------------------------------------------------------------------------
// The selection rectangle

void TrigerGraphicRectSelectItem::applyBorderMetrics(double ratio)
{
    mPixelRatio = ratio;
    mBorderWidth = gSet.appearanceSelectionBorderWidth;
    mSizeLabelMinSide = 100.0 * ratio;
    mBorderMargin = 4.0 * ratio + mBorderWidth / 2.0;
}

void TrigerGraphicRectSelectItem::setPixelRatio(double ratio) { applyBorderMetrics(ratio); }

void TrigerGraphicRectSelectItem::setRect(QRectF rect)
{
    // A rectangle set by anyone but the proposal's own movement (a script's
    // or a preset's fixed area, a restored one) replaces a proposal still on
    // its way, which would otherwise be snapped over it.
    if (!mAnimationStep && mRectAnimationTimer->isActive())
        mRectAnimationTimer->stop();
    if (sameRect(rect, mCurRect))
        return;
    if (!triggerScene()) {
        qWarning().noquote() << QStringLiteral("[TrigerGraphicRectSelectItem::setRect] Scene is null this=%1 scene=%2 "
                                               "graphicsView=%3 oldRect=%4 newRect=%5 status=%6 editMode=%7")
                                    .arg(hexText(this), hexText(scene()), hexText(firstView()), rectText(mCurRect),
                                         rectText(rect), QString::number(mStatus),
                                         mEditMode ? QStringLiteral("true") : QStringLiteral("false"));
        mCurRect = rect;
        mRectSelection.setRect(rect);
        updateShape();
        return;
    }
    applyBorderMetrics(scenePixelRatio(rect.center()));
    const QRectF oldRect = mCurRect;
    mCurRect = rect;
    // While an animation carries a proposal, the steps leave the handles alone
    // and announce nothing.
    const bool animated = mStatus == StatusPreset && mRectAnimationTimer->isActive();
    if (!animated && !sameRect(mRectSelection.rect(), rect))
        mRectSelection.setRect(rect);
    repaintRectChange(oldRect, rect);
    if (!animated)
        announceRectChange();
}

void TrigerGraphicRectSelectItem::repaintRectChange(const QRectF &oldRect, const QRectF &newRect)
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    const double border = mBorderWidth < 1.0 ? 5.0 : 5.0 * mBorderWidth;
    const double m = std::max(24.0, border) + mRoundRadius;
    // Only the strips that changed between the two rectangles, and the
    // bands round both borders.
    const QRegion changed = QRegion(oldRect.toAlignedRect()) ^ QRegion(newRect.toAlignedRect());
    for (const QRect &r : changed)
        s->update(QRectF(r).adjusted(-m, -m, m, m));
    if (mShowAuxiliary && (gSet.screenshotAuxiliaryItem & kSelectionGuideFlags))
        updateRectIndicatorLine(oldRect, newRect);
    for (const QRectF &r : {oldRect, newRect}) {
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
        s->update(QRectF(x - m, y - m, w + 2 * m, 2 * m));
        s->update(QRectF(x - m, y + h - m, w + 2 * m, 2 * m));
        s->update(QRectF(x - m, y + m, 2 * m, std::max(h - 2 * m, 0.0)));
        s->update(QRectF(x + w - m, y + m, 2 * m, std::max(h - 2 * m, 0.0)));
    }
}

void TrigerGraphicRectSelectItem::announceRectChange()
{
    if (mStatus == StatusPreset) {
        if (mCurRect.width() > 0 && mCurRect.height() > 0)
            emit sigSectionPresetChange();
    } else if (mStatus == StatusCustom) {
        emit sigSectionChange();
    }
}

void TrigerGraphicRectSelectItem::updateShape()
{
    if (scene())
        prepareGeometryChange();
    else if (mStatus == StatusCustom && mEditMode)
        qWarning().noquote() << QStringLiteral("[TrigerGraphicRectSelectItem::updateShape] Updating custom edit shape "
                                               "without scene this=%1 graphicsView=%2 curRect=%3")
                                    .arg(hexText(this), hexText(mView), rectText(mCurRect));
    mShapePath = QPainterPath();
    mShapePath.setFillRule(Qt::OddEvenFill);
    mShapePath.addRect(mBoundingRect);
    if (mStatus == StatusCustom && mEditMode)
        mShapePath.addRect(mCurRect);
}

void TrigerGraphicRectSelectItem::setEditMode(bool on)
{
    mEditMode = on;
    const bool region = ZorMultiScreenShot::isPathSelectMode(mSelectMode) || hasFreeSelectPath() ||
                        mRegionOperation != ZorMultiScreenShot::RegionNone;
    setZValue(on && region ? RegionEditZValue : DefaultZValue);
    if (on) {
        mHoverCorner = -1;
        mCornerHovered = false;
        mRectSelection.disabledHandles |= RectSelection::HandleInside;
    } else {
        mRectSelection.disabledHandles &= ~RectSelection::HandleInside;
    }
    updateShape();
}

void TrigerGraphicRectSelectItem::setRectRoundRadius(double radius)
{
    if (!isRectInteraction() || hasFreeSelectPath() || mActiveCorner >= 0)
        return;
    const double old = mRoundRadius;
    mRoundRadius = radius;
    if (!gSet.screenshotEnableRoundRect) {
        mHoverCorner = -1;
        mCornerHovered = false;
    }
    const double g = 2.0 * (80.0 * mPixelRatio + std::max(old, radius) + mBorderMargin + 4.0);
    update(mCurRect.adjusted(-g, -g, g, g));
}

QPainterPath TrigerGraphicRectSelectItem::getCurPath() const
{
    QPainterPath path;
    if (hasFreeSelectPath())
        return mFreeSelectPath.translated(mCurRect.topLeft());
    if (mRoundRadius > 0)
        path.addRoundedRect(mCurRect, mRoundRadius, mRoundRadius, Qt::AbsoluteSize);
    else
        path.addRect(mCurRect);
    return path;
}

bool TrigerGraphicRectSelectItem::usesPathInteraction() const
{
    return ZorMultiScreenShot::isPathSelectMode(mSelectMode) ||
           (hasFreeSelectPath() && mRegionOperation == ZorMultiScreenShot::RegionNone);
}

bool TrigerGraphicRectSelectItem::hasCompletedSelection() const
{
    if (hasFreeSelectPath())
        return true;
    return !ZorMultiScreenShot::isPathSelectMode(mSelectMode) && mStatus == StatusCustom && mCurRect.width() > 0 &&
           mCurRect.height() > 0;
}

bool TrigerGraphicRectSelectItem::isRectInteraction() const
{
    return ZorMultiScreenShot::isRectSelectMode(mSelectMode) &&
           (!hasFreeSelectPath() || mRegionOperation != ZorMultiScreenShot::RegionNone);
}

void TrigerGraphicRectSelectItem::selectScreen(QPoint origin)
{
    if (!ZorScreenManager::isInited())
        return;
    const ZorScreenManager *manager = ZorScreenManager::instance();
    QRectF target = QRectF(manager->screenAt(QCursor::pos(), true, false).geometry().translated(-origin));
    if (mCurRect.toRect() == target.toRect())
        target = QRectF(manager->wholeRect().translated(-origin));
    setRect(target);
    setStatus(StatusCustom);
}

bool TrigerGraphicRectSelectItem::resizePresetWindow(int delta)
{
    if (delta == 0 || mSelectMode != ZorMultiScreenShot::SelectWindow || mStatus != StatusPreset ||
        !(gSet.screenshotWheelFunction & kWheelResizeBit))
        return false;
    if (!mLastDetectedWindowRect.isValid()) {
        mLastDetectedWindowRect = mCurRect;
        mWindowRectGrowth = 0;
    }
    const int growth = mWindowRectGrowth + (delta > 0 ? 1 : -1);
    const QRectF candidate = mLastDetectedWindowRect.adjusted(-growth, -growth, growth, growth);
    if (!candidate.isValid() || candidate.width() <= 4 || candidate.height() <= 4 || !mBoundingRect.contains(candidate))
        return true;
    mRectAnimationTimer->stop();
    mWindowRectGrowth = growth;
    setRect(candidate);
    return true;
}

// ---------------------------------------------------------------------------
// Shape and hit testing

QRectF TrigerGraphicRectSelectItem::boundingRect() const { return mBoundingRect; }

QPainterPath TrigerGraphicRectSelectItem::shape() const { return mShapePath; }

bool TrigerGraphicRectSelectItem::contains(const QPointF &point) const
{
    if (!mEditMode)
        return true;
    if (isRectInteraction() && !hasFreeSelectPath())
        return mRectSelection.hitTest(point) != RectSelection::HandleInside;
    return !mCurRect.contains(point);
}
