#pragma once

// The recording window: the movable capture frame around the rectangle to
// record, an annotation canvas inside it, the toolbar under it and up to two
// camera pictures over it. It drives the quick recorder (an MP4 exported
// straight to a file) or the multi-track recorder (a folder handed to
// playback). Everything runs on the GUI thread.

#include "dynamicshotwidget.h"
#include "screenrecordwindow.h"

#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class CameraCtrlWidget;
class CameraOverlayWidget;
class FloatPanel;
class KeyboardMouseCtrlLabel;
class QAbstractButton;
class QTimer;
class QuickExportProgressDialog;
class QuickScreenRecorder;
class QxtGlobalShortcut;
class RecordAudioCtrlWidget;
class RecordModePanel;
class TrigerGraphicEditManage;
class TrigerGraphicView;
class ZorCountdownDialog;
class ZorMultiTrackRecorder;
class ZorRecordButton;
class ZorRecordFpsLabel;
class ZorRecordPauseButton;
class ZorRecordSession;
class ZorRecordTimeLable;

class ScreenRecordFrame : public DynamicShotWidget, public ScreenRecordWindow
{
    Q_OBJECT
public:
    enum RecordState { Prepare = 0, Countdown = 1, Recording = 2, Paused = 3, Finalizing = 4 };

    // Over a rectangle of device pixels.
    explicit ScreenRecordFrame(const QRect &deviceRect, QWidget *parent = nullptr);
    ~ScreenRecordFrame() override;

    QWidget *window() override { return this; }
    bool isRecording() const override { return m_state == Recording || m_state == Paused; }
    bool isPause() const override { return m_state == Paused; }
    void pauseRecord(bool pause) override;
    void setRecording(bool recording) override;
    void setShotDeviceRect(const QRect &deviceRect) override;
    void setPathVars(const QMap<QString, QString> &vars) override { pathVars = vars; }
    void placeDialog(QDialog *dialog) override;

    void returnToRecord();
    void closeWindow();

    RecordState state() const { return m_state; }
    ActionsBar *toolbar() const;
    ZorCountdownDialog *countdown() const;
    QuickScreenRecorder *quickRecorder() const;
    ZorMultiTrackRecorder *multiTrackRecorder() const;
    QuickExportProgressDialog *progressDialog() const;
    QString quickSavePath() const { return m_quickSavePath; }
    void setQuickSavePath(const QString &path) { m_quickSavePath = path; }

    // Handlers of the quick recorder's stop and export.
    void onQuickStopProgressChanged(int progress);
    void onQuickExportProgressChanged(int progress, const QString &text);
    void onQuickExportFinished(bool ok, const QString &path);
    // A recorder failed: a toast, and the window is ready for a new start.
    void onRecordingError(const QString &error);
    void onSystemAudioUnavailable(const QString &error);
    void onPauseShortcut();
    void onCloseButton();
    // The camera size limit the camera control shows.
    int cameraSizeLimit() const;
    void relayoutCameraOverlays();

protected:
    void onShotRectChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    // Escape closes the frame while nothing is recorded yet, as the close
    // button does; once recording, keys are the recording's.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initActionsBar();
    void initShortcuts();
    void initCameraOverlays();
    void relayoutToolbar();
    bool microphoneToRecord();
    class MicrophoneQuery;
    std::unique_ptr<MicrophoneQuery> m_microphone;
    void enterPrepare();
    void enterRecordingCountDown();
    void enterRecording();
    void enterPause();
    void refreshTransStatus();
    void refreshShape();
    void updateRecordFeatureCtrlsVisible();
    void setRecordAudioCtrlVisible(bool visible);
    void setToolbarHiddenInCapture(bool hide);
    bool decideToolbarHidden();
    void onRecordModeSelected(int mode);
    bool prepareQuickRecording(int mode);
    bool startQuickRecorder();
    bool startMultiTrackRecorder();
    void onQuickRecordingStopped();
    void onMultiTrackStopped();
    void handOverMultiTrack();
    void startRecordTimeTimer(bool reset);
    void pauseRecordTimeTimer();
    void updateRecordTime();
    void updateQuickProcessingDialog(int percent, const QString &text);
    void hideQuickProcessingDialog();
    void updateCameraOverlay();
    void syncCameraSizeLimit();
    void onCameraUnavailable(CameraOverlayWidget *overlay, CameraOverlayWidget *other, const QString &reason);
    void hideAndDeleteLater();
    void reportFeature(int feature);

    RecordState m_state = Finalizing;
    TrigerGraphicView *m_view = nullptr;
    TrigerGraphicEditManage *m_editManage = nullptr;
    QPointer<QuickScreenRecorder> m_quickRecorder;
    QPointer<ZorMultiTrackRecorder> m_multiRecorder;
    std::unique_ptr<ZorRecordSession> m_session;
    bool m_keysAndMouseRecorded = false;
    QPointer<ZorCountdownDialog> m_countdown;
    qint64 m_accumulatedMs = 0;
    QElapsedTimer m_elapsed;
    QTimer *m_timeTimer = nullptr;
    QString m_quickSavePath;
    QPointer<QuickExportProgressDialog> m_progressDialog;
    bool m_quickStopRequested = false;
    bool m_quickExporting = false; // the export reads the session folder
    bool m_closing = false;

    ZorRecordTimeLable *m_timeLabel = nullptr;
    ZorRecordFpsLabel *m_fpsLabel = nullptr;
    ZorRecordButton *m_recordButton = nullptr;
    FloatPanel *m_modeFloat = nullptr;
    RecordModePanel *m_modePanel = nullptr;
    ZorRecordPauseButton *m_pauseButton = nullptr;
    QPointer<RecordAudioCtrlWidget> m_audioCtrl;
    KeyboardMouseCtrlLabel *m_keyMouseCtrl = nullptr;
    CameraCtrlWidget *m_cameraCtrl = nullptr;
    QAbstractButton *m_rerecordButton = nullptr;
    QxtGlobalShortcut *m_pauseShortcut = nullptr;
    QPointer<CameraOverlayWidget> m_overlays[2];
};

// Makes ScreenRecordWindow::create open this window.
void RegisterScreenRecordFrame();
