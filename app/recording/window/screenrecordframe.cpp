#include "screenrecordframe.h"

#include "builtinshortcutmanage.h"
#include "cameraoverlaywidget.h"
#include "quickexportprogressdialog.h"
#include "quickscreenrecorder.h"
#include "recorddialogplacement.h"
#include "recordingsavepath.h"
#include "recordwindowgeometry.h"
#include "screenplaybackwindow.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zormemoryutils.h"
#include "trigergraphicview.h"
#include "zoractionsbarfollow.h"
#include "zorbel.h"
#include "zormfcamerareader.h"
#include "zormonitors.h"
#include "zorsettings.h"
#include "zortraymessage.h"

#include "actionsbar.h"
#include "actionsbaritems.h"
#include "floatpanel.h"
#include "imagesave.h"
#include "qxtglobalshortcut.h"
#include "zorcountdowndialog.h"
#include "zordialogutils.h"
#include "zorffmpeglibraries.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zormemoryutils.h"
#include "zormovieconfig.h"
#include "zormsgbox.h"
#include "zormultitrackrecorder.h"
#include "zorpermissiondialog.h"
#include "zorpermissions.h"
#include "zorpixelratio.h"
#include "zorrecordfolder.h"
#include "zorrecordsession.h"
#include "zorrecordwidgets.h"
#include "zorscreen.h"
#include "zorscreenmanager.h"
#include "zorsystemaudiorecord.h"
#include "zoriconbutton.h"
#include "zorshellintegration.h"
#include "screencaptureprotection.h"
#include "zortoastsmessage.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

const QColor kAmber(251, 195, 31);
const QColor kRed(229, 62, 49);
constexpr int kQuickMode = 1;
constexpr int kDefaultCameraSizeLimit = 480;
constexpr int kToolbarGap = 8;

const QString kRecordModeKey = QStringLiteral("Recording.RecordMode");
const QString kQuickNoAskKey = QStringLiteral("Recording.QuickModeNoAskAgain");
const QString kQuickQualityKey = QStringLiteral("Recording.QuickRecordQuality");
const QString kQuickLastPathKey = QStringLiteral("Recording.QuickSaveLastPath");
const QString kCloseNoAskKey = QStringLiteral("Recording.CloseNoAskAgain");

QRect screenRectAt(const QPoint &point)
{
    return ZorMonitors::at(point).geometry;
}

QRect availableRectAt(const QPoint &point)
{
    return ZorMonitors::at(point).available;
}

void showToast(ZorToastsMessage::MessageType type, const QString &message)
{
    ZorToastsMessage::Params params;
    params.type = type;
    params.message = message;
    params.duration = 4000;
    ZorToastsMessage::showMessage(params);
}

} // namespace

// Whether the sound server has a microphone (its default source, when not a
// sink's monitor), asked on a thread of its own as the frame opens: a
// server may take seconds to answer, and the recording starts on the GUI
// thread.
class ScreenRecordFrame::MicrophoneQuery
{
public:
    MicrophoneQuery() : m_answer(std::make_shared<Answer>())
    {
        auto answer = m_answer;
        QThread *thread = QThread::create([answer] {
            const bool available = !ZorSystemAudioRecord::defaultMicrophone().isEmpty();
            std::lock_guard<std::mutex> lock(answer->mutex);
            answer->available = available;
            answer->known = true;
            answer->done.notify_all();
        });
        thread->setObjectName(QStringLiteral("ZorMicrophoneQuery"));
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
    }

    // Waits only for a server that has not answered since the frame opened.
    bool available() const
    {
        std::unique_lock<std::mutex> lock(m_answer->mutex);
        m_answer->done.wait_for(lock, std::chrono::milliseconds(kAnswerWaitMs), [&] { return m_answer->known; });
        return m_answer->available;
    }

private:
    // The query's own waits for the server, and a little more.
    static constexpr int kAnswerWaitMs = 4500;
    struct Answer
    {
        std::mutex mutex;
        std::condition_variable done;
        bool known = false;
        bool available = false;
    };
    std::shared_ptr<Answer> m_answer;
};

ScreenRecordFrame::ScreenRecordFrame(const QRect &rect, QWidget *parent)
    : DynamicShotWidget(rect, false), m_microphone(std::make_unique<MicrophoneQuery>())
{
    // The encoders' libraries load on first use, which takes tens of
    // milliseconds; an open frame means a recording is coming, so they load
    // now, beside the window, rather than on the GUI thread at its start.
    RunTaskInNewThread([] { ZorFfmpegLibraries::load(); });
    if (parent)
        setParent(parent, windowFlags());
    if (ScreenCaptureProtection *guard = ScreenCaptureProtection::instance()) {
        connect(guard, &ScreenCaptureProtection::sigCaptureInterrupted, this, [this] {
            if (m_state != Countdown && !isRecording())
                return;
            qWarning() << "[ScreenRecordWindow::onCaptureInterrupted] Finalizing recording to preserve captured content";
            if (m_state != Countdown)
                m_state = Finalizing;
            setRecording(false);
        }, Qt::QueuedConnection);
    }

    const QRect even = RecordWindowRules::evenRecordRect(rect, screenRectAt(rect.center()));
    if (even != rect)
        DynamicShotWidget::setShotRect(even);

    m_view = new TrigerGraphicView(true, this, nullptr);
    m_view->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0);border:0px"));
    m_view->graphicScene()->setTransparentBackground(true);
    setMainWidget(m_view);

    const QRect shot = getShotRect();
    m_editManage = new TrigerGraphicEditManage(QRectF(0, 0, shot.width(), shot.height()), m_view,
                                               TrigerGraphicEditManage::CanvasType::Record);
    m_editManage->setOperateEnable(true);
    m_view->graphicScene()->addItem(m_editManage);
    connect(m_editManage, &TrigerGraphicEditManage::sigEditModeEnable, this, [this] { refreshTransStatus(); });
    connect(m_view->graphicScene(), &QGraphicsScene::changed, this, &ScreenRecordFrame::refreshShape);

    initActionsBar();
    initShortcuts();
    initCameraOverlays();
    updateCameraOverlay();

    enterPrepare();
}

// With the microphone switched on but none there, the switch goes off and
// the user is told so.
bool ScreenRecordFrame::microphoneToRecord()
{
    if (!gZorMovieConfig.recordMicrophone)
        return false;
    if (m_microphone->available())
        return true;
    qWarning() << "[ScreenRecordWindow] No microphone: the sound server has no source of its own";
    if (m_audioCtrl)
        m_audioCtrl->markMicrophoneUnavailable();
    showToast(ZorToastsMessage::Warning, tr("No microphone found: the recording has no microphone sound"));
    return false;
}

ScreenRecordFrame::~ScreenRecordFrame()
{
    for (QPointer<CameraOverlayWidget> &overlay : m_overlays) {
        if (overlay) {
            overlay->hide();
            overlay->stopCamera();
            delete overlay;
        }
    }
    if (actionsBar) {
        actionsBar->hide();
        delete actionsBar;
    }
    hideQuickProcessingDialog();
}

ActionsBar *ScreenRecordFrame::toolbar() const { return actionsBar; }

void ScreenRecordFrame::placeDialog(QDialog *dialog) { PlaceRecordingDialog(dialog, frameGeometry(), {actionsBar}); }
ZorCountdownDialog *ScreenRecordFrame::countdown() const { return m_countdown; }
QuickScreenRecorder *ScreenRecordFrame::quickRecorder() const { return m_quickRecorder; }
ZorMultiTrackRecorder *ScreenRecordFrame::multiTrackRecorder() const { return m_multiRecorder; }
QuickExportProgressDialog *ScreenRecordFrame::progressDialog() const { return m_progressDialog; }

void ScreenRecordFrame::setShotRect(const QRect &rect)
{
    DynamicShotWidget::setShotRect(rect);
}

// ---------------------------------------------------------------- toolbar

void ScreenRecordFrame::initActionsBar()
{
    auto *bar = new ActionsBar(getPixelRatio(this), ActionsBar::ActionsBarModeIndenpWindow, nullptr, nullptr,
                               {QStringLiteral(":/ZorMovie/ZorPlayCtrlWidget")});
    actionsBar = bar;

    m_timeLabel = new ZorRecordTimeLable(bar);
    bar->addWidget(m_timeLabel, 0);
    m_fpsLabel = new ZorRecordFpsLabel(bar);
    m_fpsLabel->setFps(gZorMovieConfig.fps);
    bar->addWidget(m_fpsLabel, 0);

    m_recordButton = new ZorRecordButton(bar);
    m_recordButton->setToolTip(tr("Record/Stop"));
    bar->addWidget(m_recordButton, 0);
    connect(m_recordButton, &ZorRecordButton::sigRecordStateChanged, this, [this](bool on) { setRecording(on); });
    gZorMovieConfig.recordMode = LocalStorage.get(kRecordModeKey, gZorMovieConfig.recordMode).toInt();
    m_modeFloat = new FloatPanel(bar);
    m_modePanel = new RecordModePanel(m_modeFloat);
    m_modeFloat->setCentralWidget(m_modePanel);
    m_modeFloat->setAttachParentWidget(m_recordButton);
    m_modePanel->setSelectedMode(gZorMovieConfig.recordMode);
    connect(m_modePanel, &RecordModePanel::sigRecordModeSelected, this, &ScreenRecordFrame::onRecordModeSelected);

    m_pauseButton = new ZorRecordPauseButton(bar);
    m_pauseButton->setToolTip(tr("Pause/Continue"));
    bar->addWidget(m_pauseButton, 0);
    connect(m_pauseButton, &ZorRecordPauseButton::sigPauseStateChanged, this, [this](bool p) { pauseRecord(p); });

    m_audioCtrl = new RecordAudioCtrlWidget(bar);
    bar->addWidget(m_audioCtrl, 0);
    m_keyMouseCtrl = new KeyboardMouseCtrlLabel(bar);
    bar->addWidget(m_keyMouseCtrl, 0);
    connect(m_keyMouseCtrl, &KeyboardMouseCtrlLabel::sigConfigUpdated, this, [this] {
        if (m_multiRecorder && isRecording() && m_multiRecorder->recordConfig().recordKeyboard
            && gZorMovieConfig.recordKeyboard && gZorMovieConfig.recordMouse)
            m_keysAndMouseRecorded = true;
    });
    m_cameraCtrl = new CameraCtrlWidget(bar);
    bar->addWidget(m_cameraCtrl, 0);
    updateRecordFeatureCtrlsVisible();
    relayoutToolbar();

    bar->addGapLine(0, 2, 4, 0.5);
    m_editManage->addEditBthsToActionBar(bar, true, true);
    bar->addGapLine(0, 2, 4, 0.5);

    MoveControl *moveControl = bar->addMoveControl(this, 0);
    moveControl->setIconfont(QChar(0xE614), QChar(0xE605), QChar(0xE606));
    connect(moveControl, &MoveControl::sigMoveStart, this, [this] { update(); });
    connect(moveControl, &MoveControl::sigMoveEnd, this, [this] { update(); });
    connect(bar, &ActionsBar::sigMove, this, [this](const QPoint &topLeft) { move(topLeft); });

    ZorIconButton *close = bar->addButton(QChar(0xE62E), tr("Close"), 0);
    connect(close, &QAbstractButton::clicked, this, &ScreenRecordFrame::onCloseButton);
    m_rerecordButton = bar->addButton(QChar(0xE625), tr("Rerecord"), 0);
    m_rerecordButton->setObjectName(QStringLiteral("ReRecordButton"));
    connect(m_rerecordButton, &QAbstractButton::clicked, this, &ScreenRecordFrame::returnToRecord);

    relayoutToolbar();
    bar->show();
    connect(m_editManage, &TrigerGraphicEditManage::sigActionBarChange, this, [this] {
        if (actionsBar)
            AdjustActionBarByFllowRect(actionsBar, getShotRect(), QPoint(0, 0), true);
    });
}

void ScreenRecordFrame::relayoutToolbar()
{
    if (!actionsBar)
        return;
    actionsBar->prepareReAdjustSize(true);
    AdjustActionBarByFllowRect(actionsBar, getShotRect(), QPoint(0, 0), true);
}

void ScreenRecordFrame::updateRecordFeatureCtrlsVisible()
{
    if (m_keyMouseCtrl)
        m_keyMouseCtrl->setVisible(gZorMovieConfig.recordMode != kQuickMode);
    if (m_cameraCtrl)
        m_cameraCtrl->setVisible(true);
}

void ScreenRecordFrame::setRecordAudioCtrlVisible(bool visible)
{
    const QPointer<ScreenRecordFrame> self(this);
    const QPointer<RecordAudioCtrlWidget> audio(m_audioCtrl);
    if (!audio)
        return;
    audio->setVisible(visible);
    if (!self || !audio) {
        qWarning() << "[ScreenRecordWindow::setRecordAudioCtrlVisible] Window or audio control was destroyed while "
                      "changing visibility";
        return;
    }
    audio->setAudioOptionsEnabled(visible);
    if (!self || !audio) {
        qWarning() << "[ScreenRecordWindow::setRecordAudioCtrlVisible] Window or audio control was destroyed while "
                      "updating options";
        return;
    }
    if (!actionsBar)
        return;
    actionsBar->prepareReAdjustSize(true);
    if (!self || !actionsBar) {
        qWarning() << "[ScreenRecordWindow::setRecordAudioCtrlVisible] Window or action bar was destroyed while "
                      "adjusting size";
        return;
    }
    AdjustActionBarByFllowRect(actionsBar, getShotRect(), QPoint(0, 0), true);
}

void ScreenRecordFrame::initShortcuts()
{
    const QKeySequence key = BuiltInShortcutManage::instance()->getKeySequenceById(98, QString());
    if (key.isEmpty())
        return;
    m_pauseShortcut = new QxtGlobalShortcut(key, true, this);
    connect(m_pauseShortcut, &QxtGlobalShortcut::activated, this, &ScreenRecordFrame::onPauseShortcut);
}

void ScreenRecordFrame::onPauseShortcut()
{
    if (QApplication::activeModalWidget())
        return;
    if (m_state == Recording) {
        m_pauseButton->setPause(true);
        enterPause();
    } else if (m_state == Paused) {
        m_pauseButton->setPause(false);
        enterRecording();
    }
}

void ScreenRecordFrame::onRecordModeSelected(int mode)
{
    bool mayStart = true;
    if (mode == kQuickMode)
        mayStart = prepareQuickRecording(kQuickMode);
    else
        m_quickSavePath.clear();
    gZorMovieConfig.recordMode = mode;
    LocalStorage.set(kRecordModeKey, mode);
    LocalStorage.save();
    updateRecordFeatureCtrlsVisible();
    relayoutToolbar();
    if (mayStart && m_state == Prepare)
        setRecording(true);
}

// A grab on X11 sees every window, so a toolbar that must stay out of the
// picture goes beside the recording area; where there is no room it stays
// and the user is told that it will be recorded.
void ScreenRecordFrame::setToolbarHiddenInCapture(bool hide)
{
    if (!actionsBar)
        return;
    actionsBar->setProperty("ExcludeFromCapture", hide);
    if (!hide) {
        actionsBar->setPosMode(ActionsBar::PosModeAuto);
        relayoutToolbar();
        return;
    }
    const QRect shot = getShotRect();
    const std::optional<QPoint> beside = RecordWindowRules::toolbarBesideRect(
        actionsBar->size(), shot, availableRectAt(shot.center()), getBorderWidth() + kToolbarGap);
    if (beside) {
        actionsBar->setPosMode(ActionsBar::PosModeManual);
        actionsBar->setPosGlobal(*beside);
        return;
    }
    showToast(ZorToastsMessage::Warning,
              tr("There is no room for the toolbar beside the recording area: it will be recorded."));
}

bool ScreenRecordFrame::decideToolbarHidden()
{
    if (!RecordWindowRules::toolbarOverlaps(actionsBar->geometry(), getShotRect()))
        return gZorMovieConfig.recordToolbarDisplayType == 2;
    switch (gZorMovieConfig.recordToolbarDisplayType) {
    case 0:
        break;
    case 2:
        return true;
    default:
        return false;
    }
    const QPointer<ScreenRecordFrame> self(this);
    ZorMsgBox box;
    box.setTitle(tr("Toolbar Display in Recording"));
    box.setMessage(tr("The toolbar overlaps with the recording area.\nDo you want to hide the toolbar during "
                      "recording?\n\nNote: If using remote control software,\nhiding the toolbar may make it invisible "
                      "in the remote session.\n"));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, tr("Hide Toolbar"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, tr("Show Toolbar"));
    PlaceRecordingDialog(&box, frameGeometry(), {actionsBar});
    const bool hide = box.exec() == ZorMsgBox::Confirm;
    if (box.isNotAskAgainChecked()) {
        gZorMovieConfig.recordToolbarDisplayType = hide ? 2 : 1;
        if (gZorMovieConfigIO)
            gZorMovieConfigIO->setInt(QStringLiteral("ZorMovie.record.recordToolbarDisplayType"),
                                      gZorMovieConfig.recordToolbarDisplayType);
    }
    if (!self)
        return false;
    return hide;
}

// ---------------------------------------------------------------- states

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
    m_quickRecorder->setRecordArea(getShotRect());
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
    m_multiRecorder->setRecordArea(getShotRect());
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

// ---------------------------------------------------------------- quick export

void ScreenRecordFrame::onQuickStopProgressChanged(int progress)
{
    if (m_quickStopRequested)
        return;
    updateQuickProcessingDialog(RecordWindowRules::finalizingPercent(progress), tr("Finalizing recording"));
}

void ScreenRecordFrame::onQuickExportProgressChanged(int progress, const QString &text)
{
    updateQuickProcessingDialog(RecordWindowRules::exportPercent(progress), text);
}

void ScreenRecordFrame::updateQuickProcessingDialog(int percent, const QString &text)
{
    if (!m_progressDialog)
        m_progressDialog = new QuickExportProgressDialog(this);
    m_progressDialog->show();
    m_progressDialog->raise();
    m_progressDialog->activateWindow();
    m_progressDialog->updateProgress(percent, text);
}

void ScreenRecordFrame::hideQuickProcessingDialog()
{
    if (!m_progressDialog)
        return;
    m_progressDialog->hide();
    m_progressDialog->deleteLater();
    m_progressDialog = nullptr;
}

void ScreenRecordFrame::onQuickExportFinished(bool ok, const QString &path)
{
    m_quickExporting = false;
    hideQuickProcessingDialog();
    const QString shown = path.isEmpty() ? m_quickSavePath : path;
    // The folder goes with the window; until then an end of the program
    // leaves nothing to recover.
    if (ok && m_session)
        ZorMarkRecordingExported(m_session->path(), nullptr);
    if (ok) {
        ShowTrayMessage(tr("Save Recording"), tr("Success save to\n%1").arg(shown), TrayMessageType::Information,
                        tr("Locating file"), [shown] { RevealInExplorerView(shown); });
    } else {
        ShowTrayMessage(tr("Save Recording"), tr("Failed to export quick recording to\n%1").arg(shown),
                        TrayMessageType::Warning);
    }
    QTimer::singleShot(100, this, &ScreenRecordFrame::closeWindow);
}

bool ScreenRecordFrame::prepareQuickRecording(int mode)
{
    if (mode == -1)
        mode = gZorMovieConfig.recordMode;
    if (mode != kQuickMode || !m_quickSavePath.isEmpty())
        return true;
    if (!LocalStorage.get(kQuickNoAskKey, false).toBool()) {
        const QPointer<ScreenRecordFrame> self(this);
        ZorMsgBox box(this);
        box.setTitle(tr("Quick Recording"));
        box.setMessage(tr("Quick Recording exports quickly after recording finishes, using the configured default "
                          "save location or a location selected before recording. Please note:\n1. Only MP4 video is "
                          "supported.\n2. Mouse and keyboard animations are not available.\n3. Video boundaries and "
                          "volume levels cannot be edited.\nAfter recording completes, playback is skipped and the "
                          "recording is exported directly before exiting."));
        box.setNotAskAgainVisible(true);
        box.setNotAskAgainText(tr("Don't remind again"));
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
        box.setButton(ZorMsgBox::Cancel, tr("Cancel"));
        auto *row = new QWidget(&box);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(new QLabel(tr("Export Quality"), row));
        auto *quality = new QComboBox(row);
        quality->addItem(tr("Economy Quality"), 0);
        quality->addItem(tr("Standard Quality"), 55);
        quality->addItem(tr("Original Quality"), 100);
        const int stored = quality->findData(LocalStorage.get(kQuickQualityKey, 100).toInt());
        quality->setCurrentIndex(stored >= 0 ? stored : 2);
        rowLayout->addWidget(quality, 1);
        box.addContentWidget(row);
        PlaceRecordingDialog(&box, frameGeometry(), {actionsBar});
        const int answer = box.exec();
        if (box.isNotAskAgainChecked()) {
            LocalStorage.set(kQuickNoAskKey, true);
            LocalStorage.save();
        }
        if (!self || answer != ZorMsgBox::Confirm)
            return false;
        LocalStorage.set(kQuickQualityKey, quality->currentData().toInt());
        LocalStorage.save();
    }

    if (gSet.saveQuickRecordingEnable) {
        QString path = gSet.saveQuickRecording.trimmed();
        if (!path.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) != 0) {
            const QFileInfo info(path);
            path = pathAppend(info.path(), info.completeBaseName() + QStringLiteral(".mp4"));
        }
        if (!path.isEmpty()) {
            const QString prepared = PrepareDirectSavePath(path, gSet.saveQuickRecordingWhenConflict, {}, nullptr,
                                                           tr("Save Recording"));
            if (!prepared.isEmpty()) {
                LocalStorage.set(kQuickLastPathKey, prepared);
                LocalStorage.save();
                m_quickSavePath = prepared;
                return true;
            }
        }
    }

    QString suffix;
    const QString defaultPath = GetSaveImagePath(suffix, QStringLiteral("mp4"), {});
    const QString last = LocalStorage.get(kQuickLastPathKey, QString()).toString();
    const QString initial = last.isEmpty()
                                ? defaultPath
                                : QFileInfo(last).path() + QLatin1Char('/') + QFileInfo(defaultPath).fileName();
    const QPointer<ScreenRecordFrame> self(this);
    const QString chosen =
        GetSaveFileNameByDialog(this, tr("Save Recording"), RecordingSavePath(initial), tr("MP4 (*.mp4)"));
    if (!self || chosen.isNull())
        return false;
    LocalStorage.set(kQuickLastPathKey, chosen);
    LocalStorage.save();
    m_quickSavePath = chosen;
    return true;
}

// ---------------------------------------------------------------- geometry

void ScreenRecordFrame::onShotRectChanged()
{
    const QRect shot = getShotRect();
    if (m_multiRecorder)
        m_multiRecorder->updateRecordArea(shot);
    if (m_quickRecorder)
        m_quickRecorder->updateRecordArea(shot);
    if (m_editManage)
        m_editManage->setBoundRect(QRectF(0, 0, shot.width(), shot.height()));
    if (actionsBar)
        AdjustActionBarByFllowRect(actionsBar, shot, QPoint(0, 0), true);
    for (const QPointer<CameraOverlayWidget> &overlay : m_overlays) {
        if (overlay)
            overlay->setRecordArea(shot);
    }
    syncCameraSizeLimit();
}

// ---------------------------------------------------------------- cameras

void ScreenRecordFrame::initCameraOverlays()
{
    for (int i = 0; i < 2; ++i)
        m_overlays[i] = new CameraOverlayWidget(nullptr);
    connect(m_cameraCtrl, &CameraCtrlWidget::sigConfigUpdated, this, &ScreenRecordFrame::updateCameraOverlay);
    connect(m_cameraCtrl, &CameraCtrlWidget::sigApplyConfigOnly, this, [this] {
        for (int i = 0; i < 2; ++i) {
            CameraOverlayWidget *overlay = m_overlays[i];
            if (!overlay || !overlay->isVisible())
                continue;
            const ZorCameraConfig &c = gZorMovieConfig.camera[i];
            overlay->setCameraConfig(i, c.shape, c.size, c.borderColor, c.borderWidth, c.rotation, c.mirror);
            overlay->applyConfig();
        }
        syncCameraSizeLimit();
    });
    for (int i = 0; i < 2; ++i) {
        CameraOverlayWidget *overlay = m_overlays[i];
        CameraOverlayWidget *other = m_overlays[1 - i];
        connect(overlay, &CameraOverlayWidget::sigCameraUnavailable, this,
                [this, overlay, other](const QString &reason) { onCameraUnavailable(overlay, other, reason); });
        connect(overlay, &CameraOverlayWidget::sigSizeReady, this, [this] {
            relayoutCameraOverlays();
            syncCameraSizeLimit();
        });
    }
}

void ScreenRecordFrame::updateCameraOverlay()
{
    for (int i = 0; i < 2; ++i) {
        CameraOverlayWidget *overlay = m_overlays[i];
        if (!overlay)
            continue;
        const ZorCameraConfig &c = gZorMovieConfig.camera[i];
        if (gZorMovieConfig.cameraEnabled && c.device >= 0) {
            overlay->setRecordArea(getShotRect());
            overlay->setCameraConfig(i, c.shape, c.size, c.borderColor, c.borderWidth, c.rotation, c.mirror);
            overlay->applyConfig();
            overlay->repositionToBottomRight();
            overlay->show();
            overlay->startCamera(c.device);
        } else {
            overlay->hide();
            overlay->stopCamera();
        }
    }
    syncCameraSizeLimit();
}

int ScreenRecordFrame::cameraSizeLimit() const
{
    int limit = -1;
    for (const QPointer<CameraOverlayWidget> &overlay : m_overlays) {
        if (overlay && overlay->isVisible())
            limit = limit < 0 ? overlay->maxContentSize() : qMin(limit, overlay->maxContentSize());
    }
    return limit < 0 ? kDefaultCameraSizeLimit : limit;
}

void ScreenRecordFrame::syncCameraSizeLimit()
{
    if (m_cameraCtrl)
        m_cameraCtrl->setCameraSizeLimit(cameraSizeLimit());
}

void ScreenRecordFrame::relayoutCameraOverlays()
{
    CameraOverlayWidget *first = m_overlays[0];
    CameraOverlayWidget *second = m_overlays[1];
    if (!first || !second || !first->isVisible() || !second->isVisible())
        return;
    second->move(first->x() - second->width() - kToolbarGap, first->y() + first->height() - second->height());
}

void ScreenRecordFrame::onCameraUnavailable(CameraOverlayWidget *overlay, CameraOverlayWidget *other,
                                            const QString &reason)
{
    qWarning().noquote() << "[ScreenRecordWindow] camera unavailable:" << reason;
    overlay->hide();
    overlay->stopCamera();
    syncCameraSizeLimit();
    // A desktop without a camera has no permission to ask for.
    if (ZorMFCameraReader::availableDevices().isEmpty()) {
        if (!(other && other->isVisible()))
            m_cameraCtrl->markCameraUnavailable();
        return;
    }
    const int permission = ZorPermissionDialog::checkPermissionStatus(ZorPermissionDialog::Camera);
    if (permission == 3) {
        if (!(other && other->isVisible()))
            m_cameraCtrl->markCameraUnavailable();
    } else if (permission == 1 || permission == 2) {
        // Owned by the window: closing it during exec() takes the dialog along.
        const QPointer<ZorPermissionDialog> dialog =
            new ZorPermissionDialog({ZorPermissionDialog::Camera}, tr("Camera Overlay"), this);
        dialog->setHideWhenOpeningSystemSettings(true);
        dialog->setTopmost(true, true);
        PlaceRecordingDialog(dialog, frameGeometry(), {actionsBar});
        dialog->exec();
        delete dialog;
    }
}

// ---------------------------------------------------------------- closing

void ScreenRecordFrame::hideAndDeleteLater()
{
    for (const QPointer<CameraOverlayWidget> &overlay : m_overlays) {
        if (overlay) {
            overlay->hide();
            overlay->stopCamera();
            overlay->deleteLater();
        }
    }
    hide();
    if (actionsBar)
        actionsBar->hide();
    deleteLater();
}

void ScreenRecordFrame::closeWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    const QPointer<ScreenRecordFrame> self(this);
    if (isRecording()) {
        if (m_multiRecorder)
            m_multiRecorder->stopRecording();
        if (!self)
            return;
        if (m_quickRecorder)
            m_quickRecorder->stopRecording();
        if (!self)
            return;
    }
    hideAndDeleteLater();
}

void ScreenRecordFrame::onCloseButton()
{
    // The window closes by itself once the export is done.
    if (m_quickExporting)
        return;
    if (!isRecording()) {
        if (m_session)
            m_session->remove();
        m_closing = true;
        hideAndDeleteLater();
        return;
    }
    if (LocalStorage.get(kCloseNoAskKey, false).toBool()) {
        closeWindow();
        if (m_session)
            m_session->remove();
        return;
    }
    const bool wasRunning = m_state == Recording;
    if (wasRunning) {
        m_pauseButton->setPause(true);
        enterPause();
    }
    const QPointer<ScreenRecordFrame> self(this);
    ZorMsgBox box;
    box.setTitle(tr("Stop Recording"));
    box.setMessage(tr("Do you want to stop recording? This will delete the current recording."));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, tr("Stop Recording"), ZorMsgBox::Danger);
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"));
    PlaceRecordingDialog(&box, frameGeometry(), {actionsBar});
    const int answer = box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(kCloseNoAskKey, true);
        LocalStorage.save();
    }
    if (!self)
        return;
    if (answer == ZorMsgBox::Confirm) {
        closeWindow();
        if (m_session)
            m_session->remove();
        return;
    }
    if (wasRunning && isRecording()) {
        m_pauseButton->setPause(false);
        enterRecording();
    }
}

void ScreenRecordFrame::returnToRecord()
{
    const QRect shot = getShotRect();
    const QMap<QString, QString> vars = pathVars;
    auto restart = [shot, vars] { Zorbel::instance()->gifScreenShot(shot, vars); };
    if ((m_quickRecorder || m_multiRecorder) && isRecording()) {
        m_rerecordButton->setEnabled(false);
        if (m_timeTimer)
            m_timeTimer->stop();
        m_keyMouseCtrl->setRecorder(nullptr);
        if (m_quickRecorder)
            m_quickRecorder->stopRecording();
        else
            m_multiRecorder->stopRecording();
        m_closing = true;
        QTimer::singleShot(200, this, [this, restart] {
            if (m_session)
                m_session->remove();
            hideAndDeleteLater();
            forgetCurrent();
            restart();
        });
        return;
    }
    m_closing = true;
    hideAndDeleteLater();
    forgetCurrent();
    restart();
}

void RegisterScreenRecordFrame()
{
    ScreenRecordWindow::registerFactory([](const QRect &rect) -> ScreenRecordWindow * {
        return new ScreenRecordFrame(rect);
    });
}
