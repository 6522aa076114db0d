#include "screenrecordframe.h"

#include "screenrecordframe_p.h"

#include "cameraoverlaywidget.h"
#include "quickexportprogressdialog.h"
#include "quickscreenrecorder.h"
#include "recorddialogplacement.h"
#include "recordwindowgeometry.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "trigergraphicview.h"
#include "zoractionsbarfollow.h"
#include "zorbel.h"

#include "actionsbar.h"
#include "zorcountdowndialog.h"
#include "zorffmpeglibraries.h"
#include "zorlocalstorage.h"
#include "zormemoryutils.h"
#include "zormovieconfig.h"
#include "zormsgbox.h"
#include "zormultitrackrecorder.h"
#include "zorrecordsession.h"
#include "zorrecordwidgets.h"
#include "zorscreenpixels.h"
#include "zorsystemaudiorecord.h"
#include "screencaptureprotection.h"

#include <QThread>

using namespace ScreenRecordFramePrivate;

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

ScreenRecordFrame::ScreenRecordFrame(const QRect &deviceRect, QWidget *parent)
    : DynamicShotWidget(frameRectFor(deviceRect), false), m_microphone(std::make_unique<MicrophoneQuery>())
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

    setShotDeviceRect(deviceRect);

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

// The encoders want even sides: they are evened in device pixels, which are
// what the frames hold.
void ScreenRecordFrame::setShotDeviceRect(const QRect &deviceRect)
{
    const QRect screen = zorDeviceFromLogical(screenRectAt(zorLogicalFromDevice(deviceRect.center())));
    DynamicShotWidget::setShotDeviceRect(RecordWindowRules::evenRecordRect(deviceRect, screen));
}

// ---------------------------------------------------------------- geometry

void ScreenRecordFrame::onShotRectChanged()
{
    const QRect shot = getShotRect();
    if (m_multiRecorder)
        m_multiRecorder->updateRecordArea(shot, getShotDeviceRect());
    if (m_quickRecorder)
        m_quickRecorder->updateRecordArea(shot, getShotDeviceRect());
    if (m_editManage)
        m_editManage->setBoundRect(QRectF(0, 0, shot.width(), shot.height()));
    if (actionsBar)
        AdjustActionBarByFllowRect(actionsBar, barFollowShotRect(), QPoint(0, 0), true);
    for (const QPointer<CameraOverlayWidget> &overlay : m_overlays) {
        if (overlay)
            overlay->setRecordArea(shot);
    }
    syncCameraSizeLimit();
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
    const QRect shot = getShotDeviceRect();
    const QMap<QString, QString> vars = pathVars;
    auto restart = [shot, vars] { Zorbel::instance()->gifScreenShotOfDeviceRect(shot, vars); };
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
