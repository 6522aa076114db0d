#pragma once

// Quick recording: one desktop rectangle captured at a fixed frame rate
// straight into an H.264 MP4 file, with optional system audio and
// microphone beside it; stopped without blocking and exported to a chosen
// file, with the audio mixed in. Frame indexes come from the recording time,
// so the file lasts as long as the recording whatever the timer jitter; when
// the encoder falls behind, frame numbers are skipped rather than the
// recording growing shorter. Frames are captured on a thread of the
// recorder's own; the GUI thread only keeps time.

#include "zorrecordfolder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QuickFrameGrabber;
class ZorAsyncEncoder;
class ZorRecordVoiceTrack;

class QuickScreenRecorder : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        QString outputDir; // emptied at every start, when inside the Temp folder
        int fps = 24;
        int quality = 100;
        bool includeCursor = true;
        bool recordSystemAudio = false;
        bool recordMicrophone = false;
        bool hardwareAcceleration = false;
    };

    // Monotonic milliseconds; tests pass their own.
    using Clock = std::function<qint64()>;

    explicit QuickScreenRecorder(QObject *parent = nullptr, Clock clock = Clock());
    ~QuickScreenRecorder() override;

    // The area in logical points and the device pixels the frames hold
    // (without them: the device pixels of the points).
    void setRecordArea(const QRect &area, const QRect &deviceArea = QRect());
    QRect recordArea() const { return m_recordArea; }
    void updateRecordArea(const QRect &area, const QRect &deviceArea = QRect());
    void setConfig(const Config &config);
    Config config() const { return m_config; }

    // Starts, or resumes, now (recordingStarted(), recordingResumed()); the
    // sound joins when the sound server's streams flow (an idle server's
    // come seconds late), in step, silence before.
    bool startRecording();
    void pauseRecording();
    void stopRecording();
    void stopRecordingAsync();
    void stopAndExportAsync(const QString &exportPath);
    bool isRecording() const { return m_recording; }
    bool isPaused() const { return m_paused; }
    bool isStopping() const { return m_stopping; }
    // The recording time so far, in milliseconds.
    qint64 recordingTime() const;
    // Frame numbers skipped because the encoder fell behind.
    int droppedFrames() const;
    // Frame numbers of the timeline dealt with so far: handed to the encoder
    // or skipped.
    int timelineFrames() const;
    int frameTimerInterval() const { return m_frameTimer.interval(); }

    static int timerIntervalFor(int fps);
    // The newest file of the voice folder with that prefix; empty when none.
    static QString newestVoiceFile(const QString &voiceFolder, const QString &prefix);

Q_SIGNALS:
    void recordingStarted();
    void recordingStopped();
    void recordingPaused();
    void recordingResumed();
    void recordingError(const QString &error);
    void stopProgressChanged(int progress);
    void exportProgressChanged(int progress, const QString &text);
    void exportFinished(bool success, const QString &outputPath);
    // System audio could not start: the recording goes on without it.
    void systemAudioUnavailable(const QString &error);

private Q_SLOTS:
    void onFrameTimeout();
    void onStopPollTimeout();

private:
    void beginCapture();
    void resumeCapture();
    bool createCapturePipeline();
    void disposePipeline();
    qint64 frameIndexAt(qint64 ms) const;
    void finishGrabs();
    bool offerFinalFrame();
    void saveRecoveryMetadata();
    qint64 stretchElapsed() const;
    qint64 fixRecordingTime();
    void stopVoiceTrack(qint64 durationMs);
    void logStop(qint64 elapsedMs) const;
    void finalizeStopRecording();
    void startExportAsync();
    bool hasPipeline() const;

    Clock m_clock;
    Config m_config;
    QRect m_recordArea;
    QRect m_recordDeviceArea;
    QTimer m_frameTimer;
    QTimer m_stopPollTimer;
    QImage m_frame; // the last picture, once the grabber has finished
    QSize m_frameSize{-1, -1};
    std::unique_ptr<ZorAsyncEncoder> m_encoder;
    std::unique_ptr<QuickFrameGrabber> m_grabber; // while frames are captured
    std::unique_ptr<ZorRecordVoiceTrack> m_voiceTrack;
    ZorRecordMetaWriter m_startMeta;
    int m_lastFrameIndex = -1; // the last frame number handed over or skipped
    int m_droppedFrames = 0;
    int m_finalFrameIndex = -1; // a stop's last frame, still to be handed over
    qint64 m_accumulatedMs = 0;
    qint64 m_stretchStart = -1; // -1: the stretch clock is not running
    qint64 m_stopDurationMs = 0;
    QString m_pendingExportPath;
    bool m_closeRequested = false;
    bool m_stopping = false;
    bool m_recording = false;
    bool m_paused = false;
};

// Copies or mixes the session's video and voice files into exportPath
// through a temporary file beside it, so a failed export leaves an earlier
// file there as it was. Runs on the export thread.
bool exportQuickRecordingDirectly(const QString &sessionDir, const QString &exportPath,
                                  const std::function<void(int, const QString &)> &progress);
