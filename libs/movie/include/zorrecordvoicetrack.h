#pragma once

// Recording tracks. The voice track records the system audio and the
// microphone (the sound server's default source) of one recording into its
// voice folder, both on the monotonic clock the frames are timed by: the
// system audio whole, the microphone in numbered segments (a pause closes
// one, a resume opens the next) that are joined into one WAV file at stop.

#include "zormovie_export.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class ZORMOVIE_EXPORT ZorRecordTrack : public QObject
{
    Q_OBJECT
public:
    ZorRecordTrack(const QRect &recordArea, const QString &trackFolder);
    ~ZorRecordTrack() override;

    virtual void prepare() {}
    virtual void start() {}
    virtual void pause() {}
    virtual void stop(qint64 frameCount, qint64 durationMs) = 0;
    virtual void setRecordArea(const QRect &area) { m_recordArea = area; }

    QRect recordArea() const { return m_recordArea; }
    QString trackFolder() const { return m_trackFolder; }

private:
    QRect m_recordArea;
    QString m_trackFolder;
};

class ZORMOVIE_EXPORT ZorRecordVoiceTrack : public ZorRecordTrack
{
    Q_OBJECT
public:
    // Names both files from the time of construction; creates the folder.
    ZorRecordVoiceTrack(const QRect &recordArea, const QString &voiceFolder);
    ~ZorRecordVoiceTrack() override;

    void setSystemAudioEnabled(bool enabled);
    void setMicrophoneEnabled(bool enabled);
    bool isSystemAudioEnabled() const;
    bool isMicrophoneEnabled() const;
    QString systemAudioPath() const;
    QString microphonePath() const;
    bool isRecording() const;
    bool isPaused() const;
    // Why the system audio did not start; empty while it records or is off.
    QString systemAudioError() const;

    // Starts, or resumes a paused track, now, and says so with started()
    // before it returns: each stream's sound joins, in step, when its first
    // samples come, with silence before them.
    void start() override;
    void pause() override;
    void stop(qint64 frameCount, qint64 durationMs) override;

    // "microphone_<s>.wav" -> "microphone_<s>_part<n>.wav".
    static QString segmentPath(const QString &microphonePath, int index);
    // Joins canonical PCM segments into outputPath. Every segment is checked
    // before anything is written; the result is written through ZorSaveFile and
    // the joined segments are deleted only after it is complete. A first
    // segment that cannot be read stops the merge with nothing deleted; a
    // later one is skipped and kept. One segment is renamed.
    static bool mergeMicrophoneSegments(const QStringList &segments, const QString &outputPath);

Q_SIGNALS:
    void started();
    // The system audio could not start (told from start() when the sound
    // library is missing, or later, once its stream has failed to open):
    // recording goes on without it.
    void systemAudioFailed(const QString &error);

private:
    void openMicrophoneSegment();
    void closeMicrophoneSegment();
    void finishClosedSegments();

    struct Private;
    std::unique_ptr<Private> d;
};

// The voice file of a recording folder's voice folder with that prefix
// ("system_audio" or "microphone"): the newest "_recovered.wav" one, else
// the newest plain one; empty when there is none.
ZORMOVIE_EXPORT QString findVoiceTrackFile(const QString &folder, const QString &prefix);
