// Select modes and regions of the capture selection: switching between the
// rectangle, free-hand, polygon and window modes, the region a free-hand
// stroke or a polygon leaves, and region edits that add a shape to the
// selection or cut one out of it.

#include "trigergraphicrectselectitem.h"
#include "trigergraphicrectselectitem_guard.h"
#include "trigergraphicrectselectitem_p.h"

#include "finderoutcome.h"
#include "rectanimationtimer.h"
#include "regionoperations.h"
#include "screenshotview.h"
#include "selectmodestore.h"

#include "zorcursor.h"
#include "zorsettings.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QPointer>

namespace {

constexpr double kRegionRepaintMargin = 12.0;

} // namespace

using namespace ZorMultiScreenShot;

// ---------------------------------------------------------------------------
// Select modes

bool TrigerGraphicRectSelectItem::canSwitchSelectMode() const
{
    if (mLeftPressed)
        return false;
    if (mRegionOperation != RegionNone)
        return true;
    if (mEditMode || hasFreeSelectPath())
        return false;
    return isPathSelectMode(mSelectMode) || mStatus != StatusCustom || mCurRect.isEmpty();
}

int TrigerGraphicRectSelectItem::setSelectMode(SelectMode mode)
{
    if (mode == mSelectMode)
        return OperationDone;
    if (mLeftPressed)
        return OperationRefused;
    const bool editing = mRegionOperation != RegionNone;
    const bool customRect =
        isRectSelectMode(mSelectMode) && mStatus == StatusCustom && mCurRect.width() > 0 && mCurRect.height() > 0;
    if (!editing && (mEditMode || hasFreeSelectPath() || customRect))
        return OperationRefused;

    const SelectOperationGuard guard(this, &mOperationSerial, "setSelectMode");
    clearCornerAdjusterHoverState();
    clearFreeSelectPath();
    if (editing) {
        setRect(QRectF());
        if (!guard.held("clearing the selection rect"))
            return guard.lost();
    }
    mSelectMode = mode;
    mLastDetectedWindowRect = QRectF();
    mWindowRectGrowth = 0;

    if (isPathSelectMode(mode)) {
        hideSelectionPreview();
        if (!guard.held("hiding the selection preview"))
            return guard.lost();
        mUiDetectionActive = false;
        setRect(QRectF());
        if (!guard.held("clearing the selection rect"))
            return guard.lost();
        setStatus(StatusCustom);
        if (!guard.held("setting custom status"))
            return guard.lost();
        setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, mPixelRatio));
    } else {
        const int proposed = proposeUnderCursor("setSelectMode");
        if (proposed != OperationDone)
            return proposed;
    }
    updateShape();
    update();
    emit sigSelectModeChanged();
    if (!guard.held("emitting sigSelectModeChanged"))
        return guard.lost();
    return OperationDone;
}

void TrigerGraphicRectSelectItem::saveDefaultSelectMode(SelectMode mode) { SaveDefaultSelectMode(mode); }

int TrigerGraphicRectSelectItem::proposeUnderCursor(const char *method)
{
    const SelectOperationGuard guard = SelectOperationGuard::joining(this, &mOperationSerial, method);
    refreshUiDetectionType();
    QRectF initialRect;
    int started = FinderStarted;
    const bool realFinder = !mUiElementFinderStart;
    if (realFinder) {
        started = initUiElementFinder(initialRect, guard.serial());
    } else {
        // A copy: the receiver may replace or drop the hook.
        const std::function<int()> start = mUiElementFinderStart;
        started = start();
    }
    if (!guard.held("starting the element finder"))
        return guard.lost();
    const int outcome = operationOutcomeOfFinderStart(started);
    if (outcome != OperationDone)
        return outcome;
    setStatus(StatusPreset);
    if (!guard.held("setting preset status"))
        return guard.lost();
    if (realFinder) {
        applyInitialDetectedRect(initialRect);
        if (!guard.held("applying initial detector result"))
            return guard.lost();
    }
    return OperationDone;
}

void TrigerGraphicRectSelectItem::hideSelectionPreview()
{
    if (mView)
        mView->setPreviewShadowBoardEnabled(false);
}

void TrigerGraphicRectSelectItem::stopWindowDetection()
{
    if (mSelectMode != SelectWindow)
        return;
    mUiDetectionActive = false;
    mRectAnimationTimer->stop();
}

// ---------------------------------------------------------------------------
// The region

void TrigerGraphicRectSelectItem::setFreeSelectPath(const QPainterPath &scenePath)
{
    if (scenePath.isEmpty())
        return;
    QRectF bounds = scenePath.boundingRect();
    if (mBoundingRect.width() > 0 && mBoundingRect.height() > 0)
        bounds = bounds.intersected(mBoundingRect);
    const QRectF oldRect = mCurRect;
    mFreeSelectPath = scenePath.translated(-bounds.topLeft());
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    setRect(bounds); // announces the change
    if (!guard)
        return;
    clearFreeSelectPreviewMaskImage();
    if (scene()) {
        const double m = kRegionRepaintMargin;
        update(oldRect.united(bounds).adjusted(-m, -m, m, m));
    }
}

void TrigerGraphicRectSelectItem::clearFreeSelectPath()
{
    if (mFreeSelectPath.isEmpty() && mFreeSelectBuilder.isEmpty() && mPolygonSelectBuilder.isEmpty())
        return;
    mFreeSelectPath = QPainterPath();
    clearFreeSelectPreviewMaskImage();
    mFreeSelectBuilder.clear();
    mPolygonSelectBuilder.clear();
    mFreeSelectTimer.invalidate();
    mFreeDrawing = mMovingRegion = mPolygonDrawing = false;
    if (scene()) {
        const double m = kRegionRepaintMargin;
        update(mCurRect.adjusted(-m, -m, m, m));
    }
}

QPainterPath TrigerGraphicRectSelectItem::getFreeSelectScenePath() const
{
    return mFreeSelectPath.translated(mCurRect.topLeft());
}

void TrigerGraphicRectSelectItem::clearFreeSelectPreviewMaskImage()
{
    mFreeSelectPrevPoint = QPointF();
    mFreeSelectCurPoint = QPointF();
}

bool TrigerGraphicRectSelectItem::finishPolygonSelection()
{
    if (mSelectMode != SelectPolygon || !mPolygonDrawing || !mPolygonSelectBuilder.hasEnoughPoints())
        return false;
    const QPainterPath path = mPolygonSelectBuilder.finish();
    mPolygonSelectBuilder.clear();
    mPolygonDrawing = false;
    mLeftPressed = false;
    clearFreeSelectPreviewMaskImage();
    if (mRegionOperation != RegionNone)
        return completeRegionEdit(path);
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    setFreeSelectPath(path);
    if (guard)
        emit sigSectionChangeEnd();
    if (!guard) {
        qWarning("[TrigerGraphicRectSelectItem::finishPolygonSelection] Item was destroyed while emitting "
                 "sigSectionChangeEnd");
        return true;
    }
    updateShape();
    update();
    return true;
}

// ---------------------------------------------------------------------------
// Region edits

QPainterPath TrigerGraphicRectSelectItem::applyRegionOperation(const QPainterPath &path) const
{
    return ApplyRegionOperation(mRegionEditBasePath, path, mRegionOperation);
}

void TrigerGraphicRectSelectItem::clearRegionEdit()
{
    mRegionOperation = RegionNone;
    mRegionEditBasePath = QPainterPath();
    mRegionEditBaseRect = QRectF();
}

int TrigerGraphicRectSelectItem::beginRegionEdit(RegionOperation operation)
{
    const bool windowRect = mSelectMode == SelectWindow && mStatus == StatusCustom && mCurRect.width() > 0 &&
                            mCurRect.height() > 0;
    if (operation == RegionNone || mRegionOperation != RegionNone || !(hasFreeSelectPath() || windowRect))
        return OperationRefused;

    const SelectOperationGuard guard(this, &mOperationSerial, "beginRegionEdit");
    const bool fromRect = !hasFreeSelectPath();
    const QPainterPath base = fromRect ? getCurPath() : getFreeSelectScenePath();
    const QRectF baseRect = mCurRect;
    clearFreeSelectPath();
    mRegionEditBasePath = base;
    mRegionEditBaseRect = fromRect ? baseRect : QRectF();
    mRegionOperation = operation;

    setRect(QRectF());
    if (!guard.held("clearing the selection rect"))
        return guard.lost();
    clearFreeSelectPreviewMaskImage();
    hideSelectionPreview();
    if (!guard.held("hiding the selection preview"))
        return guard.lost();

    if (isRectSelectMode(mSelectMode)) {
        const int proposed = proposeUnderCursor("beginRegionEdit");
        if (proposed != OperationDone)
            return proposed;
    } else {
        mUiDetectionActive = false;
        setStatus(StatusCustom);
        if (!guard.held("setting custom status"))
            return guard.lost();
        setCursor(ZorCursor::getZorCursor(ZorCursor::Cross, mPixelRatio));
        emit sigSectionReset();
        if (!guard.held("resetting selection"))
            return guard.lost();
    }
    updateShape();
    update();
    return OperationDone;
}

bool TrigerGraphicRectSelectItem::completeRegionEdit(const QPainterPath &path)
{
    if (mRegionOperation == RegionNone || path.isEmpty())
        return false;
    const QPainterPath result = applyRegionOperation(path);
    if (result.isEmpty()) {
        // Nothing left, after an addition or a cut alike: the edit is
        // withdrawn and the selection (with its annotations) stays.
        cancelRegionEdit();
        return true;
    }
    const SelectOperationGuard guard(this, &mOperationSerial, "completeRegionEdit");
    stopWindowDetection();
    setStatus(StatusCustom);
    if (!guard.held("setting custom status"))
        return true;
    clearRegionEdit();
    // Setting the region announces the change (sigSectionChange).
    setFreeSelectPath(result);
    if (!guard.held("emitting sigSectionChange"))
        return true;
    emit sigSectionChangeEnd();
    if (!guard.held("emitting sigSectionChangeEnd"))
        return true;
    updateShape();
    update();
    return true;
}

void TrigerGraphicRectSelectItem::cancelRegionEdit()
{
    if (mRegionOperation == RegionNone)
        return;
    const SelectOperationGuard guard(this, &mOperationSerial, "cancelRegionEdit");
    const QPainterPath basePath = mRegionEditBasePath;
    const QRectF baseRect = mRegionEditBaseRect;
    clearFreeSelectPath();
    stopWindowDetection();
    setStatus(StatusCustom);
    if (!guard.held("setting custom status"))
        return;
    clearRegionEdit();
    if (mSelectMode == SelectWindow && baseRect.width() > 0 && baseRect.height() > 0)
        setRect(baseRect);
    else
        setFreeSelectPath(basePath);
    // Restoring announced the change (sigSectionChange).
    if (!guard.held("restoring the base selection"))
        return;
    emit sigSectionChangeEnd();
    if (!guard.held("emitting sigSectionChangeEnd"))
        return;
    updateShape();
    update();
}
