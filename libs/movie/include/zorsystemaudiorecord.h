#pragma once

// What the computer plays, recorded into a WAV file (16-bit stereo PCM at
// 48 kHz) from the default sink's monitor source of the PulseAudio server
// (PipeWire's pulse server too), or from another source of the server's.
// The stream opens and its samples are read on a thread of the recorder's
// own, placed on the monotonic clock by counting them from when they came
// (and how far a monitor's sink plays ahead of handing them over): the file
// starts with what sounded when flowing() came (or at an earlier
// beginNow()) and holds only recorded time, pauses left out, with silence
// where the server handed over nothing of it (an idle server's first
// samples come late).

#include "zormovie_export.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class ZORMOVIE_EXPORT ZorSystemAudioRecord : public QObject
{
    Q_OBJECT
public:
    explicit ZorSystemAudioRecord(const QString &outputPath, QObject *parent = nullptr,
                                  const QByteArray &device = QByteArrayLiteral("@DEFAULT_MONITOR@"));
    ~ZorSystemAudioRecord() override;

    // Returns at once; the stream opens meanwhile. flowing() follows once
    // the samples of that moment are at hand (at most 2.5 s); when no sound
    // server answers within 3 s or the file cannot be written, failed()
    // does: nothing records then and errorString() says why.
    bool startRecording();
    bool isFlowing() const;
    // Moves the start to now, leaving out what sounded before: recordings
    // that start together share one instant.
    void beginNow();
    void pauseRecording();
    void resumeRecording();
    // Ends the recording now; the reading thread finishes the file with
    // the samples still on their way, stopRecording() waits for it.
    void endNow();
    // Finishes the file; waits at most 3 s for the reading thread.
    void stopRecording();

    // The sound server's default source when it is a microphone of its own
    // (a capture device or a virtual source, not a sink's monitor); empty
    // when there is none or no server answers within 2 s.
    static QByteArray defaultMicrophone();

    bool isRecording() const;
    bool isPaused() const;
    QString outputPath() const;
    QString errorString() const;

    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kStartTimeoutMs = 3000;
    static constexpr int kStopTimeoutMs = 3000;
    // At most this long a start waits for the sound of its moment.
    static constexpr int kLeadInWaitMs = 2500;

Q_SIGNALS:
    void flowing();
    void failed(const QString &error);

private:
    void checkOpened();

    struct Private;
    std::unique_ptr<Private> d;
};
