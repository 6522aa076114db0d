// Window and element detection of the capture selection: while nothing is
// selected, the rectangle of the window or element under the cursor is
// proposed. The lookup runs on the detector's worker thread; its answers come
// back queued on the GUI thread.

#include "trigergraphicrectselectitem.h"

#include "finderoutcome.h"
#include "rectanimationtimer.h"
#include "screenshotwindow.h"
#include "screenshotview.h"

#include "configurationwindow.h"
#include "uielementfinderthreadwarp.h"
#include "zorcapturelibraries.h"
#include "zorpermissions.h"
#include "zorscreenpixels.h"
#include "zorscreenmanager.h"
#include "zorsettings.h"
#include "zorwindowlist.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <cmath>

namespace {

TrigerGraphicRectSelectItem::UiElementFinderFactory &finderFactory()
{
    static TrigerGraphicRectSelectItem::UiElementFinderFactory factory;
    return factory;
}

const QString kFallbackTitle = QStringLiteral("Zorbel");
const QString kFallbackProcessName = QStringLiteral("Zorbel.exe");

} // namespace

void TrigerGraphicRectSelectItem::setUiElementFinderFactory(UiElementFinderFactory factory)
{
    finderFactory() = std::move(factory);
}

void TrigerGraphicRectSelectItem::refreshUiDetectionType()
{
    if (mSelectMode == ZorMultiScreenShot::SelectWindow) {
        mUiDetectionType = OnlyWindow;
        return;
    }
    const int type = gSet.screenshotUIDetection;
    mUiDetectionType = type >= NoDetection && type <= DetectionElements ? type : DetectionElements;
    // Elements need the accessibility bus; without it windows are all there is.
    if (mUiDetectionType == DetectionElements && CheckPermissionWithPrompt(Accessibility, false) != 3)
        mUiDetectionType = OnlyWindow;
}

void TrigerGraphicRectSelectItem::stopUiDetector()
{
    if (!mUiDetector)
        return;
    UiElementFinderThreadWarp *detector = mUiDetector;
    mUiDetector = nullptr;
    detector->StopAndDeleteLater();
}

QPoint TrigerGraphicRectSelectItem::cursorScenePos() const { return QCursor::pos() - mScreenOrigin; }

int TrigerGraphicRectSelectItem::initUiElementFinder(QRectF &initialRect, quint64 serial)
{
    initialRect = QRectF();
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    if (mUiDetector) {
        UiElementFinderThreadWarp *old = mUiDetector;
        old->StopAndDeleteLater();
        if (!guard)
            return FinderItemDestroyed;
        if (mOperationSerial != serial || mUiDetector != old)
            return FinderSuperseded;
        mUiDetector = nullptr;
    }
    if (mUiDetectionType == NoDetection || viewIsQuickShot() || !ZorElementFinderLoaded())
        return FinderStarted;

    if (mUiDetectionType == DetectionElements)
        initialRect = QRectF(ownWindowElementAt(cursorScenePos()));

    UiElementFinderParams params;
    params.origin = mScreenOrigin;
    params.desktopRect = ZorScreenManager::isInited() ? ZorScreenManager::instance()->wholeRect()
                                                      : QRect(mScreenOrigin, mBoundingRect.size().toSize());
    // The capture's own windows cover the desktop and must not be proposed.
    if (auto *window = mView ? qobject_cast<ScreenShotWindow *>(mView->window()) : nullptr) {
        for (WId id : window->getWindowIds())
            params.excludedWindows.append(quint64(id));
    }
    params.onlyWindow = mUiDetectionType == OnlyWindow;
    params.initialPoint = cursorScenePos();
    const UiElementFinderFactory &factory = finderFactory();
    UiElementFinderThreadWarp *detector =
        factory ? new UiElementFinderThreadWarp(params, factory) : new UiElementFinderThreadWarp(params);
    mUiDetector = detector;

    // The first answer is taken when it comes, not waited for: the finder's
    // questions about this program's own windows need this very thread.
    // By name: the finder's library is loaded on first use, so its
    // meta-object is found at run time, not at link time.
    connect(detector, SIGNAL(sigNewRectDetected(QRectF, QPoint, quint64, qint64, qint64, qint64)), this,
            SLOT(onUiElementDetected(QRectF, QPoint)));
    mUiDetectionActive = true;
    // An answer given before the connection is read here.
    QRectF first;
    if (!initialRect.isValid() && detector->getFirstRect(&first))
        initialRect = first;
    return FinderStarted;
}

QRect TrigerGraphicRectSelectItem::ownWindowElementAt(QPoint scenePoint) const
{
    const QPoint global = scenePoint + mScreenOrigin;
    const QWidget *capture = mView ? mView->window() : nullptr;
    QVector<WId> captureIds;
    if (auto *window = qobject_cast<const ScreenShotWindow *>(capture))
        captureIds = window->getWindowIds();
    QWidget *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A widget shown in a graphics view (the capture's own bars and key
        // tips) is no window of its own; the capture's windows and those
        // the window lists leave out (the magnifier) are never proposed.
        if (!widget->isVisible() || widget == capture || widget->windowType() == Qt::ToolTip
            || widget->windowType() == Qt::Desktop || widget->graphicsProxyWidget() || IsWindowNotRecord(widget)
            || (widget->internalWinId() && captureIds.contains(widget->internalWinId())))
            continue;
        // Logical places throughout: Qt's own mapping goes by the screen under
        // the point and is off on a monitor of another pixel ratio.
        if (!QRect(zorGlobalFromWidget(widget, QPoint(0, 0)), widget->size()).contains(global))
            continue;
        // Kept-above windows (pins) lie over the others.
        if (!found || (widget->windowFlags() & Qt::WindowStaysOnTopHint))
            found = widget;
        if (widget->windowFlags() & Qt::WindowStaysOnTopHint)
            break;
    }
    if (!found)
        return QRect();
    QWidget *under = found->childAt(zorWidgetFromGlobal(found, global));
    QWidget *target = under ? under : found;
    return QRect(zorGlobalFromWidget(target, QPoint(0, 0)), target->size()).translated(-mScreenOrigin);
}

void TrigerGraphicRectSelectItem::refreshPresetRect(QPoint scenePoint)
{
    if (mStatus != StatusPreset)
        return;
    if (!mUiDetectionActive || !mUiDetector || mUiDetectionType == NoDetection) {
        setRect(QRectF());
        return;
    }
    if (mUiDetectionType == DetectionElements) {
        const QRect element = ownWindowElementAt(scenePoint);
        if (element.isValid()) {
            applyDetectedRect(QRectF(element));
            return;
        }
    }
    mUiDetector->AsyncGetWinRectByPoint(scenePoint);
}

void TrigerGraphicRectSelectItem::onUiElementDetected(QRectF rect, QPoint point)
{
    if (mStatus != StatusPreset || !mUiDetectionActive)
        return;
    const QPoint cursor = cursorScenePos();
    // The cursor has moved on: an answer for where it was is stale.
    if (point != cursor && !rect.contains(cursor))
        return;
    if (mUiDetectionType == DetectionElements) {
        const QRect element = ownWindowElementAt(cursor);
        if (element.isValid())
            rect = QRectF(element);
    }
    applyDetectedRect(rect);
}

void TrigerGraphicRectSelectItem::applyInitialDetectedRect(QRectF rect)
{
    if (rect.isValid())
        applyDetectedRect(rect);
}

QRectF TrigerGraphicRectSelectItem::adjustDetectedRect(QRectF rect) const
{
    const int padding = gSet.screenshotElementDetectionPadding;
    if (padding > 0)
        rect.adjust(-padding, -padding, padding, padding);
    if (mBoundingRect.width() > 0 && mBoundingRect.height() > 0)
        rect = rect.intersected(mBoundingRect);
    return rect;
}

void TrigerGraphicRectSelectItem::applyDetectedRect(QRectF rect)
{
    if (mStatus != StatusPreset)
        return;
    QRectF adjusted = adjustDetectedRect(rect);
    if (mSelectMode == ZorMultiScreenShot::SelectWindow) {
        // The wheel's growth belongs to one window and stays while it is hovered.
        if (adjusted != mLastDetectedWindowRect) {
            mLastDetectedWindowRect = adjusted;
            mWindowRectGrowth = 0;
        }
        adjusted.adjust(-mWindowRectGrowth, -mWindowRectGrowth, mWindowRectGrowth, mWindowRectGrowth);
    }
    const QRectF proposed = adjusted;
    // A window across monitors of other ratios is one device rectangle,
    // drawn by each monitor over its own part, as a drawn selection is;
    // the scene rectangle alone maps each edge by its own monitor.
    const QRect device = zorDeviceFromExactLogical(proposed.translated(QPointF(mScreenOrigin)));
    const QRectF asTopLeftShowsIt =
        zorExactLogicalFromDeviceOn(device, device.topLeft()).translated(-QPointF(mScreenOrigin));
    const auto apart = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.left() - b.left()) > 0.01 || std::abs(a.top() - b.top()) > 0.01
               || std::abs(a.right() - b.right()) > 0.01 || std::abs(a.bottom() - b.bottom()) > 0.01;
    };
    if (proposed.isValid() && !device.isEmpty() && apart(asTopLeftShowsIt, proposed)) {
        mRectAnimationTimer->stop();
        if (setDeviceRect(device)) {
            mHasDetectedRect = true;
            return;
        }
    }
    if (gSet.appearanceShowPresetSwitchAnimation && mHasDetectedRect) {
        mRectAnimationTimer->animateTo(mCurRect, proposed);
    } else {
        mRectAnimationTimer->stop();
        setRect(proposed);
    }
    if (adjusted.isValid())
        mHasDetectedRect = true;
}

void TrigerGraphicRectSelectItem::resetUiDetectorCache()
{
    if (mUiDetector)
        mUiDetector->resetCache();
}

QRectF TrigerGraphicRectSelectItem::getUiElementFinderRect(QPoint scenePoint)
{
    if (mUiDetectionType == NoDetection || !mUiDetector)
        return QRectF();
    if (mStatus == StatusCustom) {
        QPointer<TrigerGraphicRectSelectItem> guard(this);
        const quint64 serial = mOperationSerial;
        UiElementFinderThreadWarp *detector = mUiDetector;
        detector->resetCache();
        if (!guard || mOperationSerial != serial || mUiDetector != detector) {
            qWarning("[TrigerGraphicRectSelectItem::getUiElementFinderRect] Item or detector changed while resetting "
                     "detector cache");
            return QRectF();
        }
    }
    return mUiDetector->SyncGetWinRectByPoint(scenePoint);
}

void TrigerGraphicRectSelectItem::switchDetWinOrEle()
{
    if (mSelectMode == ZorMultiScreenShot::SelectWindow || !mUiDetector || !mUiDetectionActive ||
        mUiDetectionType == NoDetection)
        return;
    mUiDetectionType = mUiDetectionType == OnlyWindow ? DetectionElements : OnlyWindow;
    mUiDetector->setIsOnlyWindow(mUiDetectionType == OnlyWindow);
    refreshPresetRect(cursorScenePos());
}

void TrigerGraphicRectSelectItem::suspendUiDetectionForModeSwitch()
{
    if (mStatus != StatusPreset || !ZorMultiScreenShot::isRectSelectMode(mSelectMode))
        return;
    mUiDetectionActive = false;
    mRectAnimationTimer->stop();
    const QRectF withdrawn = mCurRect;
    QPointer<TrigerGraphicRectSelectItem> guard(this);
    setRect(QRectF());
    mHasDetectedRect = false;
    if (withdrawn.width() > 0 && withdrawn.height() > 0) {
        emit sigSectionReset();
        if (!guard)
            return;
    }
    updateShape();
    update();
}

void TrigerGraphicRectSelectItem::resumeUiDetectionAfterModeSwitch()
{
    if (mStatus != StatusPreset || !ZorMultiScreenShot::isRectSelectMode(mSelectMode))
        return;
    mUiDetectionActive = true;
    refreshPresetRect(cursorScenePos());
}

QString TrigerGraphicRectSelectItem::getRectWinTitle()
{
    if (!mUiDetector)
        return kFallbackTitle;
    return mUiDetector->GetWinTitle(mCurRect.center().toPoint() + mScreenOrigin);
}

QString TrigerGraphicRectSelectItem::getRectWinProcessName()
{
    if (!mUiDetector)
        return kFallbackProcessName;
    try {
        return mUiDetector->GetWinProcessName(mCurRect.center().toPoint() + mScreenOrigin);
    } catch (...) {
    }
    qWarning("[TrigerGraphicRectSelectItem::getRectWinProcessName] UI element finder threw while reading process "
             "name; using fallback");
    return kFallbackProcessName;
}
