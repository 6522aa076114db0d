#pragma once

// Plays one WAV file through a push-mode audio sink with gain up to 5x
// (soft-limited), a tempo of 0.1x..3x with the pitch kept, and a position
// counted from the audio pushed. Reads ahead about two seconds at a time.

#include "zorwavfile.h"

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QTimer;

// Where the processed audio goes; QAudioOutput in the program.
class ZorAudioSink
{
public:
    virtual ~ZorAudioSink() = default;
    // Push mode; null when the device cannot start.
    virtual QIODevice *start() = 0;
    virtual void stop() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual int bytesFree() const = 0;
    virtual void setVolume(double volume) = 0;
    virtual QAudio::State state() const = 0;
    virtual QAudio::Error error() const = 0;
};

class ZorAmplifiedAudioPlayer : public QObject
{
    Q_OBJECT

public:
    using SinkFactory = std::function<std::unique_ptr<ZorAudioSink>(const QAudioFormat &, ZorAmplifiedAudioPlayer *)>;

    explicit ZorAmplifiedAudioPlayer(QObject *parent = nullptr);
    ~ZorAmplifiedAudioPlayer() override;

    // Tests replace the QAudioOutput sink.
    void setSinkFactory(SinkFactory factory);

    bool load(const QString &filePath);
    void play();
    void pause();
    void stop();
    void unload();
    void setPosition(qint64 ms);
    qint64 position() const;
    qint64 duration() const { return mDurationMs; }
    bool isPlaying() const { return mPlaying; }
    void setGain(double gain);
    double gain() const { return mTargetGain; }
    double currentGain() const { return mCurrentGain; }
    void setMuted(bool muted);
    bool isMuted() const { return mMuted; }
    void setPlaybackRate(double rate);
    double playbackRate() const { return mPlaybackRate; }
    QString errorString() const { return mErrorString; }
    QAudioFormat format() const { return mFormat; }

    // Read-ahead bound, in bytes of the file (about 2 s of audio).
    qint64 readAheadBytes() const;
    qint64 queuedBytes() const;
    // Processes one chunk the way playback does (advances the gain ramp).
    QByteArray processChunk(const QByteArray &chunk);

    // Maps a WAV description to Qt's format; empty error when accepted.
    static QAudioFormat audioFormat(const ZorWavInfo &info, QString *error);

signals:
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void stateChanged(bool playing);
    void errorOccurred(const QString &error);

public slots:
    void onAudioOutputStateChanged(QAudio::State state);
    void processAudioData();

private:
    void fail(const QString &error, bool log = true, bool emitSignal = true);
    bool parseFile();
    void setupOutput();
    void releaseOutput();
    void clearQueue();
    bool refill();
    void onTick();

    std::unique_ptr<ZorAudioSink> mOutput;
    QIODevice *mOutputDevice = nullptr;
    std::unique_ptr<QFile> mFile;
    QByteArray mQueue; // raw bytes read ahead, not yet processed
    QByteArray mPendingBytes;
    qint64 mReadPos = 0; // bytes of the data chunk read so far
    qint64 mBytesWritten = 0;
    ZorWavInfo mInfo;
    QString mFilePath;
    double mCurrentGain = 1.0;
    double mTargetGain = 1.0;
    bool mMuted = false;
    double mPlaybackRate = 1.0;
    bool mPlaying = false;
    qint64 mStartPositionMs = 0;
    qint64 mDurationMs = 0;
    bool mLoaded = false;
    QAudioFormat mFormat;
    QString mErrorString;
    QTimer *mRefillTimer = nullptr;
    SinkFactory mSinkFactory;
};
