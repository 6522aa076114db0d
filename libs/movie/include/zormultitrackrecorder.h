#pragma once

// The multi-track recorder: writes one recording folder (screen video with
// its frame map, mouse, voice and the description file) for one desktop
// rectangle. Frames are captured on a thread of the recorder's own and
// encoded on another, so the two overlap; the logical frame clock follows
// the recording time, and a logical frame whose capture came late repeats
// the last stored frame in the map. The frame map, mouse and keyboard
// tracks are written as the recording runs, a second at a time, so a
// recording cut off (the program killed) keeps them up to its last second.

#include "zormovie_export.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

struct ZORMOVIE_EXPORT RecordConfig
{
    QString folder;
    int frameRate = 30;
    bool recordScreen = true;
    bool keepCursorOutOfVideo = true; // the mouse track draws it at playback
    bool recordMouse = true;
    bool recordKeyboard = false; // keystrokes, passwords too, land in the folder in the clear
    bool recordSystemAudio = false;
    bool recordMicrophone = false;
    bool hardwareAcceleration = false;
};

class ZORMOVIE_EXPORT ZorMultiTrackRecorder : public QObject
{
    Q_OBJECT
public:
    // Monotonic milliseconds; tests pass their own.
    using Clock = std::function<qint64()>;

    explicit ZorMultiTrackRecorder(QObject *parent = nullptr, Clock clock = Clock());
    ~ZorMultiTrackRecorder() override;

    void setRecordConfig(const RecordConfig &config);
    RecordConfig recordConfig() const;
    // The area in logical points and the device pixels the frames hold
    // (without them: the device pixels of the points).
    void setRecordArea(const QRect &area, const QRect &deviceArea = QRect());
    // Moves the captured rectangle of a running recording.
    void updateRecordArea(const QRect &area, const QRect &deviceArea = QRect());
    // Starts, or resumes a paused recording, now: recordingStarted() comes
    // before it returns. The sound joins when the sound server's streams
    // flow (an idle server's come seconds late), in step, silence before.
    bool startRecording();
    void pauseRecording();
    // Completes the folder: closes the video and the track files, writes the description.
    void stopRecording();
    bool isRecording() const;
    bool isPaused() const;
    // Logical frames captured so far (one per 1/fps of recording time).
    int logicalFrames() const;

Q_SIGNALS:
    void recordingStarted();
    void recordingStopped();
    void recordingError(const QString &error);
    // System audio could not start: the recording goes on without it.
    void systemAudioUnavailable(const QString &error);

private:
    void beginCapture();
    void resumeCapture();

    struct Private;
    std::unique_ptr<Private> d;
};
