// The long screenshot window: the capture loop (grab, stitch, start and
// stop, direction, automatic scrolling).

#include "longshotwindow.h"

#include "zoropencvlibraries.h"
#include "zorsettings.h"

#include "actionsbar.h"
#include "longshotwindow_p.h"
#include "zoriconbutton.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zortrack.h"
#include "zorwindowlevel.h"

#include <QCursor>
#include <QJsonObject>

using namespace LongShotWindowPrivate;

QImage LongShotWindow::grabFrame()
{
    QImage frame = port->grab(getShotDeviceRect());
    if (!frame.isNull())
        frame.setDevicePixelRatio(capturePixelRatio(frame, getShotRect()));
    return frame;
}

void LongShotWindow::onTimeOut()
{
    if (!port->captureAvailable()) {
        stopCaptureKeepingResult();
        return;
    }
    if (closing || destroying || !actionsBar || !sizeLabel) {
        captureTimer.stop();
        return;
    }
    if (!stitcher)
        return;
    if (captureTimer.interval() != kTickMs)
        captureTimer.setInterval(kTickMs);
    const QRect rect = getShotRect();
    const bool vertical = dir == LongShotDir::Vertical;
    if (autoScrollEnabled && imagePreview && getShotDeviceRect().contains(port->cursorPos())) {
        const double ratio = getPixelRatio(rect.center());
        const int n = int(axisLength(rect) / (ratio > 0 ? ratio : 1.0));
        port->scroll(vertical, scrollStepFor(n));
    }
    QImage frame = grabFrame();
    if (frame.isNull()) {
        stopCaptureKeepingResult();
        updateSuperLongActionState();
        return;
    }
    if (!imagePreview) {
        stitcher->tryAddImage(frame, ZorStitching::NoHint, 0, false);
        createImagePreviewIfNeeded(frame);
        lastFrameOffset = stitcher ? stitcher->frameOffset : 0;
        cropTrend = 0;
        firstMatchFailMs = 0;
        updateSizeLabel();
        updateSuperLongActionState();
        pauseForSuperLongWarningIfNeeded();
        return;
    }
    const int result = stitcher->tryAddImage(frame, autoScrollEnabled ? ZorStitching::ScrolledDown : ZorStitching::NoHint,
                                             kLengthLimit, lengthLimitReached);
    QPointer<LongShotWindow> self(this);
    onNewMatchResult(result, frame);
    if (!self || closing || destroying || !stitcher)
        return;
    if (result == AddedAtHead || result == AddedAtTail) {
        const int side = result == AddedAtTail ? 1 : -1;
        int &last = vertical ? lastGrowthVertical : lastGrowthHorizontal;
        if (side != last) {
            last = side;
            updateActionBarPositionForStitch(side);
        }
    }
    const int p = stitcher->frameOffset;
    const qint64 length = stitcher->getLogicalImageLength();

    if (result == MatchFailed) {
        lastFrameOffset = p;
        updateSizeLabel();
        if (matchFailWarningArmed && firstMatchFailMs <= 0) {
            firstMatchFailMs = port->nowMs();
        } else if (matchFailWarningArmed && port->nowMs() - firstMatchFailMs >= kMatchFailDialogMs) {
            firstMatchFailMs = 0;
            matchFailWarningArmed = false;
            if (!localFlag(kMatchFailNoAsk))
                QTimer::singleShot(0, this, &LongShotWindow::showMatchFailedDialog);
            return;
        } else if (!matchFailWarningArmed) {
            firstMatchFailMs = 0;
        }
        updateSuperLongActionState();
        if (pauseForSuperLongWarningIfNeeded() && self)
            firstMatchFailMs = 0;
        return;
    }
    if (result == LengthLimitReached) {
        lengthLimitReached = true;
        firstMatchFailMs = 0;
        lastFrameOffset = p;
        updateSizeLabel();
        updateSuperLongActionState();
        if (pauseForLogicalLengthLimitIfNeeded())
            return;
    }
    firstMatchFailMs = 0;
    if (autoCropEnabled && imagePreview && autoCropIfNeeded(result, p, length, frameLength()))
        return;
    lastFrameOffset = p;
    updateSizeLabel();
    updateSuperLongActionState();
    pauseForSuperLongWarningIfNeeded();
}

void LongShotWindow::onNewMatchResult(int result, const QImage &frame)
{
    switch (result) {
    case AddedAtHead:
    case AddedAtTail:
    case NoNewContent:
        updateCropAvailabilityState(true);
        updateImagePreview(result, frame,
                           result == AddedAtHead   ? ImagePreviewAnchor::Head
                           : result == AddedAtTail ? ImagePreviewAnchor::Tail
                                                   : ImagePreviewAnchor::Follow);
        if (imagePreview)
            imagePreview->setCaptureFrameVisible(true);
        break;
    case LengthLimitReached:
        updateCropAvailabilityState(false);
        updateImagePreview(result, frame, ImagePreviewAnchor::Follow);
        if (imagePreview)
            imagePreview->setCaptureFrameVisible(false);
        break;
    default:
        updateCropAvailabilityState(false);
        if (imagePreview)
            imagePreview->setMatchFailed(true);
        break;
    }
}

void LongShotWindow::updateSuperLongActionState()
{
    const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
    const bool enabled = length > 0 && length <= kSuperLong;
    for (ZorIconButton *button : {editButton.data(), ocrButton.data(), pinButton.data(), copyCloseButton.data()}) {
        if (button)
            button->setEnabled(enabled);
    }
}

void LongShotWindow::updateCropAvailabilityState(bool available)
{
    cropAvailable = available;
    if (cropFloatPanel)
        cropFloatPanel->setCropButtonsEnabled(available);
}

void LongShotWindow::switchAutoScrollOff()
{
    autoScrollEnabled = false;
    if (autoScrollButton)
        autoScrollButton->setChecked(false);
    updateAutoScrollIcon();
}

void LongShotWindow::resumeLater()
{
    QPointer<LongShotWindow> self(this);
    QTimer::singleShot(kResumeMs, this, [self] {
        if (self && !self->isClosingOrDestroying() && self->stitcher && !self->captureTimer.isActive())
            self->captureTimer.start(kTickMs);
    });
}

void LongShotWindow::raiseBarLater()
{
    QPointer<ActionsBar> bar = actionsBar;
    QTimer::singleShot(0, this, [bar] {
        if (bar && bar->isVisible()) {
            SetWindowTopmost(bar, true, ZorWindowType::ToolBar);
            bar->raise();
        }
    });
}

void LongShotWindow::beginShot()
{
    // Frames are matched with OpenCV: without it no long shot starts.
    const QString missing = ZorOpenCvLibraries::missingMessage(tr("Taking a long screenshot"));
    if (!missing.isEmpty()) {
        ZorMissingLibrary::tell(missing);
        return;
    }
    stitcher = std::make_unique<ZorStitching>(dir == LongShotDir::Vertical ? ZorStitchingDirection::Vertical
                                                                            : ZorStitchingDirection::Horizontal);
    lastImage = QImage();
    lastFrameOffset = 0;
    cropTrend = 0;
    lastGrowthVertical = 0;
    lastGrowthHorizontal = 0;
    updateActionBarAvoidanceState();
    previewSliceStart = previewSliceLength = previewFramePos = 0;
    previewHasSlice = cropAvailable = lengthLimitReached = superLongWarned = false;
    lengthLimitHandled = false;
    matchFailWarningArmed = true;
    firstMatchFailMs = 0;
    ownWindowsAside.reset();
    ownWindowsAside = std::make_unique<LongShotOwnWindows>(
        getShotDeviceRect(), QList<QWidget *>{this, actionsBar.data(), imagePreview.data(), cropFloatPanel.data()});
    captureTimer.start(ownWindowsAside->hidAny() ? kSetAsideMs : kTickMs);
    if (startStopButton)
        startStopButton->setIconChar(QChar(kGlyphCapturing));
    for (const auto &button : resultButtons) {
        if (button)
            button->setEnabled(true);
    }
    updateSuperLongActionState();
    updateCropAvailabilityState(false);
    if (moveControl)
        moveControl->setMoveMode(dir == LongShotDir::Vertical ? MoveControl::MoveModeVertical
                                                               : MoveControl::MoveModeHorizontal);
    setTransStatus(TransIgnoreMouse);
    updateAutoScrollIcon();
}

void LongShotWindow::reAdjust()
{
    setTransStatus(TransParent);
    captureTimer.stop();
    ownWindowsAside.reset();
    if (startStopButton)
        startStopButton->setIconChar(QChar(kGlyphIdle));
    if (imagePreview) {
        imagePreview->disconnect(this);
        imagePreview->deleteLater();
        imagePreview = nullptr;
    }
    for (const auto &button : resultButtons) {
        if (button)
            button->setEnabled(false);
    }
    stitcher.reset();
    updateSuperLongActionState();
    if (moveControl)
        moveControl->setMoveMode(MoveControl::MoveModeFree);
    lengthLimitHandled = false;
    matchFailWarningArmed = true;
    previewSliceStart = previewSliceLength = previewFramePos = 0;
    previewHasSlice = cropAvailable = lengthLimitReached = false;
    firstMatchFailMs = 0;
    switchAutoScrollOff();
    updateCropAvailabilityState(false);
}

void LongShotWindow::stopCaptureKeepingResult()
{
    setTransStatus(TransParent);
    captureTimer.stop();
    ownWindowsAside.reset();
    firstMatchFailMs = 0;
    if (autoScrollEnabled)
        switchAutoScrollOff();
    updateSuperLongActionState();
    showPreviewIfAllowed();
}

void LongShotWindow::changeDir(LongShotDir newDir)
{
    if (newDir == dir)
        return;
    if (captureTimer.isActive() || stitcher || imagePreview)
        reAdjust();
    dir = newDir;
    cropTrend = 0;
    if (cropFloatPanel) {
        cropFloatPanel->updateDirection(dir);
        cropFloatPanel->updateShortcutTips(longShotKeySequence(92), longShotKeySequence(93));
    cropFloatPanel->setAutoCropChecked(gSet.screenshotLongShotAutoCrop);
    autoCropEnabled = cropFloatPanel->isAutoCropChecked();
    }
    if (autoScrollEnabled)
        switchAutoScrollOff();
    const int init = gSet.screenshotAfterLongShotInitAction;
    if (init == 1 || init == 2)
        beginShot();
    QJsonObject properties;
    properties.insert(QStringLiteral("Direction"),
                      dir == LongShotDir::Vertical ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"));
    ZorTrack::instance()->trackEvent(QStringLiteral("LongShot_DirectionChanged"), properties);
}

void LongShotWindow::toggleAutoScroll()
{
    if (!autoScrollButton)
        return;
    autoScrollButton->setChecked(!autoScrollButton->isChecked());
    onAutoScrollButtonClicked();
}

void LongShotWindow::onAutoScrollButtonClicked()
{
    autoScrollEnabled = autoScrollButton && autoScrollButton->isChecked();
    if (!autoScrollEnabled) {
        updateAutoScrollIcon();
        return;
    }
    ZorTrack::instance()->trackEvent(QStringLiteral("LongShot_AutoScrollEnabled"), QJsonObject());
    if (!captureTimer.isActive())
        beginShot();
    const QRect rect = getShotRect();
    QCursor::setPos((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    updateAutoScrollIcon();
}

void LongShotWindow::updateAutoScrollIcon()
{
    if (!autoScrollButton)
        return;
    ushort glyph = kGlyphAutoScrollOff;
    if (autoScrollEnabled && captureTimer.isActive())
        glyph = dir == LongShotDir::Vertical ? kGlyphAutoScrollVertical : kGlyphAutoScrollHorizontal;
    autoScrollButton->setIconChar(QChar(glyph));
}

void LongShotWindow::startStop()
{
    onShotButton();
}

void LongShotWindow::onShotButton()
{
    if (captureTimer.isActive() || stitcher) {
        if (!localFlag(kStopClearNoAsk)) {
            QPointer<LongShotWindow> self(this);
            ZorMsgBox box;
            box.setTitle(tr("Clear current screenshot"));
            box.setMessage(tr("Do you want to clear the current screenshot?\nTip: To start a new screenshot, please "
                              "click this button again."));
            box.setNotAskAgainVisible(true);
            box.setNotAskAgainText(tr("Don't ask again"));
            box.setButton(ZorMsgBox::Confirm, tr("Confirm"), ZorMsgBox::Main);
            box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
            box.setDefaultButton(ZorMsgBox::Cancel);
            placeBoxClearOfTheCapture(box);
            const bool confirmed = box.exec() == QDialog::Accepted && !box.isCancelButtonClicked();
            if (box.isNotAskAgainChecked())
                setLocalFlag(kStopClearNoAsk);
            if (!confirmed)
                return;
            if (!self)
                return;
        }
        if (!closing && !destroying)
            reAdjust();
        return;
    }
    beginShot();
}
