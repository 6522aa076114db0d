#pragma once

// Opens a finished recording folder, makes one playback track per usable
// track, decides the logical frame count and drives every track from one
// clock: play, pause, seek, speed, end. Paints the picture tracks in order
// (screen, mouse, progress, keyboard) onto the owner's painter.

#include "zoramplifiedaudioplayer.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>

class QPainter;
class ZorPlaybackCountdownTrack;
class ZorPlaybackKeyboardTrack;
class ZorPlaybackMouseTrack;
class ZorPlaybackScreenTrack;
class ZorPlaybackTrack;
class ZorPlaybackVoiceTrack;

class ZorPlaybackTrackManager : public QObject
{
    Q_OBJECT

public:
    enum PlaybackState { Playing = 0, Paused = 1, Stopped = 2 };

    // Milliseconds of a monotonic clock; tests pass their own.
    using Clock = std::function<qint64()>;
    struct Environment
    {
        Clock clock;
        ZorAmplifiedAudioPlayer::SinkFactory audioSinks;
    };

    ZorPlaybackTrackManager(const QString &recordingDir, bool preferHardwareDecoding, QObject *parent = nullptr,
                            Environment environment = {});
    ~ZorPlaybackTrackManager() override;

    bool loadManagerMetadata();
    void setupPlaybackTracks();
    void analyzeTrackFrameCounts();

    void play();
    void pause();
    void seekToFrame(int frame) { seekToFrame(frame, false); }
    void seekToFrame(int frame, bool forceAudioSync);
    void setFrameSilently(int frame);
    void rewindToStart();
    void setPlaybackSpeed(double speed);

    int currentFrame() const { return mCurrentFrame; }
    int totalFrames() const { return mTotalFrames; }
    int fps() const { return mFps; }
    PlaybackState playbackState() const { return mState; }
    QRect recordArea() const { return mRecordArea; }
    qint64 duration() const { return mDurationMs; }
    double playbackSpeed() const { return mSpeed; }
    double pixelRatio() const { return mPixelRatio; }
    double devicePixelRatio() const { return mDevicePixelRatio; }
    QString recordingDir() const { return mRecordingDir; }
    // The tick interval while playing.
    int tickInterval() const;

    void paintTracks(QPainter *painter);
    void setUseImageFrames(bool on);
    void releaseResources();

    QList<ZorPlaybackTrack *> tracks() const { return mTracks; }
    ZorPlaybackScreenTrack *screenTrack() const;
    ZorPlaybackVoiceTrack *voiceTrack() const;
    ZorPlaybackMouseTrack *mouseTrack() const;
    void setMouseTrackEnabled(bool on);
    bool isMouseTrackEnabled() const { return mMouseTrackEnabled; }
    void setMouseEffects(int clickEffect, int wheelEffect);
    ZorPlaybackKeyboardTrack *keyboardTrack() const;
    void setKeyboardTrackEnabled(bool on);
    ZorPlaybackCountdownTrack *progressTrack() const { return mProgressTrack; }

    void setProgressVisible(bool visible);
    bool isProgressVisible() const { return mProgressVisible; }
    void setProgressRange(int startMs, int endMs);
    void clearProgressRange();
    void setProgressStyle(int style);
    int progressStyle() const;
    void setProgressColor(const QColor &color);
    QColor progressColor() const;
    void setProgressBackgroundColor(const QColor &color);
    QColor progressBackgroundColor() const;
    void setProgressBarThickness(int size);
    int progressBarThickness() const;
    void setProgressFontSize(int size);
    int progressFontSize() const;
    void setMasterGain(double gain);
    double masterGain() const;
    void setMuted(bool muted);
    bool isMuted() const;

public Q_SLOTS:
    void onPlaybackTick();

Q_SIGNALS:
    void sigFrameChanged(int frame);
    void sigPlaybackStarted();
    void sigPlaybackPaused();
    void sigPlaybackStopped();
    void sigPlaybackSpeedChanged(double speed);

private:
    qint64 now();
    qint64 audioPositionOf(int frame) const;
    template<typename T>
    QList<T *> tracksOf() const;
    template<typename T>
    void deleteLastTrack();
    void setPictureFrame(int frame);
    // A complete mouse folder gives a track; null with the reason logged.
    ZorPlaybackMouseTrack *createMouseTrack(const char *incomplete, const char *invalid);
    ZorPlaybackKeyboardTrack *createKeyboardTrack(double scale, const char *incomplete, const char *invalid);

    QTimer mTimer;
    QList<ZorPlaybackTrack *> mTracks;
    PlaybackState mState = Stopped;
    ZorPlaybackCountdownTrack *mProgressTrack = nullptr;
    QString mRecordingDir;
    QRect mRecordArea;
    int mCurrentFrame = 0;
    int mTotalFrames = 0;
    int mFps = 25;
    double mSpeed = 1.0;
    bool mScreenTrackEnabled = true;
    bool mMouseTrackEnabled = true;
    bool mKeyboardTrackEnabled = false;
    bool mSystemAudioEnabled = false;
    bool mMicrophoneEnabled = false;
    bool mFrameCountsAnalyzed = false;
    qint64 mDurationMs = 0;
    int mRecordedFrames = 0;
    double mPixelRatio = 1.0;
    double mDevicePixelRatio = 1.0;
    bool mClockStarted = false;
    QElapsedTimer mElapsed;
    qint64 mClockOffsetMs = 0;
    int mPausedFrame = -1;
    bool mProgressVisible = true;
    bool mPreferHardwareDecoding = false;
    Environment mEnvironment;
};
