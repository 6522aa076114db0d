#pragma once

// The audio of a recording folder: system audio and microphone, each on an
// amplified player of its own. One player leads (system audio when it
// sounds, else the microphone); a drifted microphone is moved onto the
// system audio once after each start.

#include "zoramplifiedaudioplayer.h"
#include "zorplaybacktrack.h"

class ZorPlaybackVoiceTrack : public ZorPlaybackTrack
{
    Q_OBJECT

public:
    explicit ZorPlaybackVoiceTrack(const QString &trackDir,
                                   ZorAmplifiedAudioPlayer::SinkFactory sinkFactory = {});
    ~ZorPlaybackVoiceTrack() override;

    // Positioned in milliseconds by the manager, never by frame.
    void setCurrentFrame(int) override {}
    void paint(QPainter *) override {}
    int nextFrame() const override { return -1; }

    void seekToMs(qint64 ms);
    void play();
    void pause();
    void releasePlayers();

    void setSystemAudioEnabled(bool on);
    void setMicrophoneEnabled(bool on);
    bool hasSystemAudio() const { return mHasSystemAudio; }
    bool hasMicrophoneAudio() const { return mHasMicrophoneAudio; }
    QString systemAudioPath() const { return mSystemAudioPath; }
    QString microphonePath() const { return mMicrophonePath; }

    void setSystemAudioGain(double gain);
    double systemAudioGain() const { return mSystemGain; }
    void setMicrophoneGain(double gain);
    double microphoneGain() const { return mMicrophoneGain; }
    void setSystemAudioMuted(bool muted);
    bool isSystemAudioMuted() const { return mSystemMuted; }
    void setMicrophoneMuted(bool muted);
    bool isMicrophoneMuted() const { return mMicrophoneMuted; }
    void setMasterGain(double gain);
    double masterGain() const { return mMasterGain; }
    void setMuted(bool muted);
    bool isMuted() const { return mMasterMuted; }
    void setPlaybackRate(double rate);
    double playbackRate() const { return mPlaybackRate; }

    qint64 positionMs() const { return mPositionMs; }
    ZorAmplifiedAudioPlayer *systemPlayer() const { return mSystemPlayer; }
    ZorAmplifiedAudioPlayer *microphonePlayer() const { return mMicrophonePlayer; }
    ZorAmplifiedAudioPlayer *leadingPlayer() const;

private Q_SLOTS:
    void onSystemAudioPositionChanged(qint64 position);
    void onMicrophonePositionChanged(qint64 position);

private:
    ZorAmplifiedAudioPlayer *loadPlayer(const QString &path, const char *failure,
                                        const ZorAmplifiedAudioPlayer::SinkFactory &sinkFactory);
    bool systemAudible() const;
    bool microphoneAudible() const;
    ZorAmplifiedAudioPlayer *followingPlayer() const;

    ZorAmplifiedAudioPlayer *mSystemPlayer = nullptr;
    ZorAmplifiedAudioPlayer *mMicrophonePlayer = nullptr;
    QString mSystemAudioPath;
    QString mMicrophonePath;
    double mMasterGain = 1.0;
    double mSystemGain = 1.0;
    double mMicrophoneGain = 1.0;
    bool mSystemMuted = false;
    bool mMicrophoneMuted = false;
    bool mMasterMuted = false;
    bool mSystemEnabled = true;
    bool mMicrophoneEnabled = true;
    double mPlaybackRate = 1.0;
    qint64 mPositionMs = 0;
    bool mHasSystemAudio = false;
    bool mHasMicrophoneAudio = false;
    bool mSkipNextSystemPosition = false;
    bool mSkipNextMicrophonePosition = false;
    qint64 mPlayStartPositionMs = 0;
    bool mMicrophoneRealigned = false;
};
