// The recording frame: preparing, counting down, recording, pausing and
// stopping, with the recorders it starts and the time it shows.

#include "screenrecordframe.h"

#include "screenrecordframe_p.h"

#include "quickscreenrecorder.h"
#include "recordwindowgeometry.h"
#include "screenplaybackwindow.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "trigergraphicview.h"
#include "zorbel.h"
#include "zorsettings.h"

#include "actionsbar.h"
#include "floatpanel.h"
#include "zorcountdowndialog.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zormemoryutils.h"
#include "zormovieconfig.h"
#include "zormultitrackrecorder.h"
#include "zorpermissions.h"
#include "zorrecordsession.h"
#include "zorrecordwidgets.h"
#include "screencaptureprotection.h"

using namespace ScreenRecordFramePrivate;

void ScreenRecordFrame::refreshTransStatus()
{
    const bool edit = m_editManage->isEditMode();
    m_view->graphicScene()->setEditMode(edit);
    if (edit)
        setTransStatus(TransAlmostClear);
    else if (isRecording())
        setTransStatus(TransIgnoreMouse);
    else
        setTransStatus(TransParent);
    refreshShape();
}

// Without a compositor the clear inside of the window would show (and be
// recorded) as black, so the frame shows only its ring and the drawn items.
void ScreenRecordFrame::refreshShape()
{
    const int b = getBorderWidth();
    QRegion items;
    for (QGraphicsItem *item : m_view->graphicScene()->items()) {
        if (item != m_editManage && item->isVisible())
            items += m_view->mapFromScene(item->sceneBoundingRect()).boundingRect().translated(b, b).adjusted(-2, -2, 2, 2);
    }
    setDrawnRegion(items);
}

void ScreenRecordFrame::resizeEvent(QResizeEvent *event)
{
    DynamicShotWidget::resizeEvent(event);
    refreshShape();
}

void ScreenRecordFrame::keyPressEvent(QKeyEvent *event)
{
    const bool editing = m_view && m_view->graphicScene() && m_view->graphicScene()->focusItem();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()
        && m_state == Prepare && !editing) {
        event->accept();
        onCloseButton();
        return;
    }
    DynamicShotWidget::keyPressEvent(event);
}

void ScreenRecordFrame::enterPrepare()
{
    if (m_state == Prepare)
        return;
    m_state = Prepare;
    changeBoardColor(gSet.appearanceThemeColor);
    geometryLocked = false;
    m_pauseButton->setEnabled(false);
    m_pauseButton->setPause(false);
    m_rerecordButton->setEnabled(false);
    m_timeLabel->setIsRecording(false);
    setRecordAudioCtrlVisible(true);
    updateRecordFeatureCtrlsVisible();
    m_modeFloat->setDisplayEnable(true);
    refreshTransStatus();
}

void ScreenRecordFrame::enterRecordingCountDown()
{
    if (m_state == Countdown)
        return;
    m_state = Countdown;
    updateRecordFeatureCtrlsVisible();
    m_timeLabel->setIsRecording(true);
    changeBoardColor(kAmber);
    geometryLocked = true;
    refreshTransStatus();
    const QRect shot = getShotRect();
    ZorCountdownDialog::Params params;
    params.seconds = gZorMovieConfig.countdownSeconds;
    params.anchorRect = QRect(shot.bottomLeft(), shot.bottomRight());
    params.text = tr("Recording in %1s");
    params.reservedFlag = true;
    params.key = QStringLiteral("delayRecord");
    m_countdown = ZorCountdownDialog::startCountdown(params);
    if (!m_countdown)
        return;
    connect(m_countdown, &ZorCountdownDialog::sigTimeout, this, [this] {
        m_countdown = nullptr;
        enterRecording();
    });
    connect(m_countdown, &ZorCountdownDialog::sigCanceled, this, [this] {
        m_countdown = nullptr;
        setRecording(false);
    });
}

void ScreenRecordFrame::enterRecording()
{
    if (ScreenCaptureProtection *guard = ScreenCaptureProtection::instance(); guard && !guard->isAvailable()) {
        if (m_state == Paused)
            m_pauseButton->setPause(true);
        else
            setRecording(false);
        qWarning() << "[ScreenRecordWindow::enterRecording] Screen capture is temporarily unavailable";
        return;
    }
    if (m_state == Recording)
        return;
    m_state = Recording;
    refreshTransStatus();
    // A new recording turns red once its recorder has begun (the sound
    // server's streams may take a moment to flow); a resumed one at once.
    changeBoardColor(m_quickRecorder || m_multiRecorder ? kRed : kAmber);
    setRecordAudioCtrlVisible(false);
    updateRecordFeatureCtrlsVisible();
    m_rerecordButton->setEnabled(true);
    m_modeFloat->setDisplayEnable(false);
    geometryLocked = true;

    const bool started = gZorMovieConfig.recordMode == kQuickMode ? startQuickRecorder() : startMultiTrackRecorder();
    if (!started) {
        m_recordButton->setRecording(false);
        enterPrepare();
    }
}

bool ScreenRecordFrame::startQuickRecorder()
{
    if (m_quickRecorder) {
        const bool resumed = m_quickRecorder->startRecording();
        startRecordTimeTimer(false);
        return resumed;
    }
    m_pauseButton->setEnabled(true);
    m_timeLabel->setIsRecording(true);
    m_session = std::make_unique<ZorRecordSession>(getTempFileName(QString()), ZorRecordSession::Quick);
    if (!m_session->isValid()) {
        onRecordingError(m_session->errorString());
        return false;
    }
    QuickScreenRecorder::Config config;
    config.outputDir = m_session->path();
    config.fps = gZorMovieConfig.fps > 0 ? gZorMovieConfig.fps : 24;
    config.quality = LocalStorage.get(kQuickQualityKey, 100).toInt();
    config.includeCursor = true;
    config.recordSystemAudio = gZorMovieConfig.recordSystemAudio;
    config.recordMicrophone = microphoneToRecord();
    config.hardwareAcceleration = gZorMovieConfig.hardwareAcceleration;
    m_quickRecorder = new QuickScreenRecorder(this);
    connect(m_quickRecorder, &QuickScreenRecorder::recordingError, this, &ScreenRecordFrame::onRecordingError);
    connect(m_quickRecorder, &QuickScreenRecorder::systemAudioUnavailable, this, &ScreenRecordFrame::onSystemAudioUnavailable);
    connect(m_quickRecorder, &QuickScreenRecorder::recordingStarted, this, [this] {
        if (m_state == Recording)
            changeBoardColor(kRed);
        startRecordTimeTimer(true);
    });
    connect(m_quickRecorder, &QuickScreenRecorder::recordingStopped, this,
            &ScreenRecordFrame::onQuickRecordingStopped);
    connect(m_quickRecorder, &QuickScreenRecorder::stopProgressChanged, this,
            &ScreenRecordFrame::onQuickStopProgressChanged);
    connect(m_quickRecorder, &QuickScreenRecorder::exportProgressChanged, this,
            &ScreenRecordFrame::onQuickExportProgressChanged);
    connect(m_quickRecorder, &QuickScreenRecorder::exportFinished, this, &ScreenRecordFrame::onQuickExportFinished);
    m_quickRecorder->setConfig(config);
    m_quickRecorder->setRecordArea(getShotRect(), getShotDeviceRect());
    m_keyMouseCtrl->setRecorder(nullptr);
    if (getShotRect().isEmpty())
        return true;
    return m_quickRecorder->startRecording();
}

bool ScreenRecordFrame::startMultiTrackRecorder()
{
    if (m_multiRecorder) {
        const bool resumed = m_multiRecorder->startRecording();
        startRecordTimeTimer(false);
        return resumed;
    }
    m_pauseButton->setEnabled(true);
    m_timeLabel->setIsRecording(true);
    m_session = std::make_unique<ZorRecordSession>(getTempFileName(QString()), ZorRecordSession::MultiTrack);
    if (!m_session->isValid()) {
        onRecordingError(m_session->errorString());
        return false;
    }
    const bool inputAllowed = CheckPermissionWithPrompt(Accessibility, false) != 2;
    RecordConfig config;
    config.folder = m_session->path();
    config.frameRate = gZorMovieConfig.fps > 0 ? gZorMovieConfig.fps : 25;
    config.recordScreen = true;
    config.keepCursorOutOfVideo = true;
    config.recordMouse = gZorMovieConfig.recordMouse && inputAllowed;
    config.recordKeyboard = gZorMovieConfig.recordKeyboard && inputAllowed;
    config.recordSystemAudio = gZorMovieConfig.recordSystemAudio;
    config.recordMicrophone = microphoneToRecord();
    config.hardwareAcceleration = gZorMovieConfig.hardwareAcceleration;
    m_multiRecorder = new ZorMultiTrackRecorder(this);
    m_multiRecorder->setRecordConfig(config);
    m_keyMouseCtrl->setRecorder(m_multiRecorder);
    m_keysAndMouseRecorded = config.recordKeyboard && config.recordMouse;
    connect(m_multiRecorder, &ZorMultiTrackRecorder::recordingError, this, &ScreenRecordFrame::onRecordingError);
    connect(m_multiRecorder, &ZorMultiTrackRecorder::systemAudioUnavailable, this, &ScreenRecordFrame::onSystemAudioUnavailable);
    connect(m_multiRecorder, &ZorMultiTrackRecorder::recordingStarted, this, [this] {
        if (m_state == Recording)
            changeBoardColor(kRed);
        startRecordTimeTimer(true);
    });
    connect(m_multiRecorder, &ZorMultiTrackRecorder::recordingStopped, this, &ScreenRecordFrame::onMultiTrackStopped);
    m_multiRecorder->setRecordArea(getShotRect(), getShotDeviceRect());
    if (getShotRect().isEmpty())
        return true;
    return m_multiRecorder->startRecording();
}

void ScreenRecordFrame::enterPause()
{
    if (m_state == Paused)
        return;
    m_state = Paused;
    changeBoardColor(kAmber);
    setRecordAudioCtrlVisible(false);
    updateRecordFeatureCtrlsVisible();
    pauseRecordTimeTimer();
    if (m_quickRecorder)
        m_quickRecorder->pauseRecording();
    else if (m_multiRecorder)
        m_multiRecorder->pauseRecording();
    refreshTransStatus();
}

void ScreenRecordFrame::pauseRecord(bool pause)
{
    if (!isRecording())
        return;
    m_pauseButton->setPause(pause);
    if (pause)
        enterPause();
    else
        enterRecording();
}

void ScreenRecordFrame::setRecording(bool recording)
{
    if (recording) {
        if (m_state != Prepare)
            return;
        {
            const QSignalBlocker block(m_recordButton);
            m_recordButton->setRecording(true);
        }
        setRecordAudioCtrlVisible(false);
        m_fpsLabel->setEnabled(false);
        const QPointer<ScreenRecordFrame> self(this);
        if (!prepareQuickRecording(-1)) {
            if (!self)
                return;
            const QSignalBlocker block(m_recordButton);
            m_recordButton->setRecording(false);
            setRecordAudioCtrlVisible(true);
            m_fpsLabel->setEnabled(true);
            return;
        }
        if (!self)
            return;
        if (actionsBar && actionsBar->isWindow()) {
            const bool hide = decideToolbarHidden();
            if (!self || !actionsBar) {
                qWarning() << "[ScreenRecordWindow::setRecording] Window or action bar was destroyed while confirming "
                              "toolbar display";
                return;
            }
            setToolbarHiddenInCapture(hide);
        }
        if (gZorMovieConfig.countdownSeconds > 0)
            enterRecordingCountDown();
        else
            enterRecording();
        return;
    }

    {
        const QSignalBlocker block(m_recordButton);
        m_recordButton->setRecording(false);
    }
    setRecordAudioCtrlVisible(true);
    m_fpsLabel->setEnabled(true);
    setToolbarHiddenInCapture(false);
    if (m_state == Countdown) {
        if (m_countdown)
            m_countdown->finishAndClose();
        m_countdown = nullptr;
        enterPrepare();
        return;
    }
    if (m_timeTimer)
        m_timeTimer->stop();
    if (m_quickRecorder) {
        m_keyMouseCtrl->setRecorder(nullptr);
        m_recordButton->setEnabled(false);
        m_pauseButton->setEnabled(false);
        m_rerecordButton->setEnabled(false);
        m_quickStopRequested = true;
        m_quickExporting = true;
        m_quickRecorder->stopAndExportAsync(m_quickSavePath);
        QTimer::singleShot(RecordWindowRules::kStopProgressQuietMs, this, [this] {
            m_quickStopRequested = false;
            if (m_quickRecorder)
                updateQuickProcessingDialog(0, tr("Finalizing recording"));
        });
        return;
    }
    if (m_multiRecorder) {
        m_keyMouseCtrl->setRecorder(nullptr);
        m_multiRecorder->stopRecording();
        handOverMultiTrack();
        QTimer::singleShot(100, this, &ScreenRecordFrame::closeWindow);
    }
}

// The folder goes to playback when a player is there; otherwise it stays in
// the Temp folder, where recovery offers it at the next start.
void ScreenRecordFrame::handOverMultiTrack()
{
    if (!m_session)
        return;
    const QString folder = m_session->path();
    int flags = 2;
    if (gZorMovieConfig.recordKeyboard)
        flags |= 4;
    m_session->release();
    if (!ScreenPlaybackWindow::open(folder, getShotRect(), flags, pathVars)) {
        qWarning().noquote() << "[ScreenRecordWindow::setRecording] No playback, recording kept:"
                          << ZorLogSanitizer::SafePathForLog(folder);
        showToast(ZorToastsMessage::Message, tr("The recording was kept for playback later."));
    }
}

void ScreenRecordFrame::onQuickRecordingStopped()
{
    reportFeature(2);
    if (m_timeTimer)
        m_timeTimer->stop();
    m_recordButton->setRecording(false);
    enterPrepare();
}

void ScreenRecordFrame::onMultiTrackStopped()
{
    reportFeature(2);
    if (m_keysAndMouseRecorded)
        reportFeature(25);
    if (m_timeTimer)
        m_timeTimer->stop();
    m_recordButton->setRecording(false);
    enterPrepare();
    // The recorder's frames and encoder buffers are gone.
    ScheduleMemoryPressureRelief();
}

void ScreenRecordFrame::reportFeature(int feature)
{
    emit Zorbel::instance()->sigFeatureUsed(feature);
}

// The recording goes on without sound; the user hears of it.
void ScreenRecordFrame::onSystemAudioUnavailable(const QString &error)
{
    qWarning().noquote() << "[ScreenRecordWindow] System audio is not recorded:" << error;
    showToast(ZorToastsMessage::Warning, tr("System audio is not recorded: %1").arg(error));
}

void ScreenRecordFrame::onRecordingError(const QString &error)
{
    qWarning().noquote() << "[ScreenRecordWindow::onRecordingError]" << error;
    showToast(ZorToastsMessage::Error, tr("Recording failed: %1").arg(error));
    // A stopping quick recording still exports from its folder and ends on its own.
    if (m_quickRecorder && m_quickRecorder->isStopping())
        return;
    if (m_timeTimer)
        m_timeTimer->stop();
    if (m_quickRecorder) {
        m_quickRecorder->stopRecording();
        m_quickRecorder->deleteLater();
        m_quickRecorder = nullptr;
    }
    if (m_multiRecorder) {
        m_multiRecorder->stopRecording();
        m_multiRecorder->deleteLater();
        m_multiRecorder = nullptr;
    }
    if (m_session)
        m_session->remove();
    m_session.reset();
    m_keyMouseCtrl->setRecorder(nullptr);
    {
        const QSignalBlocker block(m_recordButton);
        m_recordButton->setRecording(false);
    }
    m_recordButton->setEnabled(true);
    enterPrepare();
}

// ---------------------------------------------------------------- record time

void ScreenRecordFrame::startRecordTimeTimer(bool reset)
{
    if (reset)
        m_accumulatedMs = 0;
    m_elapsed.restart();
    if (!m_timeTimer) {
        m_timeTimer = new QTimer(this);
        m_timeTimer->setInterval(100);
        connect(m_timeTimer, &QTimer::timeout, this, &ScreenRecordFrame::updateRecordTime);
    }
    m_timeTimer->start();
    updateRecordTime();
}

void ScreenRecordFrame::pauseRecordTimeTimer()
{
    if (m_elapsed.isValid())
        m_accumulatedMs += m_elapsed.elapsed();
    m_elapsed.invalidate();
    if (m_timeTimer)
        m_timeTimer->stop();
    updateRecordTime();
}

void ScreenRecordFrame::updateRecordTime()
{
    m_timeLabel->setRecordTime(m_accumulatedMs + (m_elapsed.isValid() ? m_elapsed.elapsed() : 0));
}
