#include "zorplaybackvoicetrack.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorrecordvoicetrack.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

// Qt Multimedia is loaded with the first sound played (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5Multimedia);

namespace {

bool nonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.size() > 0;
}

} // namespace

ZorPlaybackVoiceTrack::ZorPlaybackVoiceTrack(const QString &trackDir,
                                             ZorAmplifiedAudioPlayer::SinkFactory sinkFactory)
    : ZorPlaybackTrack(QStringLiteral("VoiceTrack"), trackDir)
{
    mSystemAudioPath = findVoiceTrackFile(trackDir, QStringLiteral("system_audio"));
    mMicrophonePath = findVoiceTrackFile(trackDir, QStringLiteral("microphone"));
    mHasSystemAudio = nonEmptyFile(mSystemAudioPath);
    mHasMicrophoneAudio = nonEmptyFile(mMicrophonePath);
    if (!mHasSystemAudio && !mHasMicrophoneAudio) {
        setErrorString(QStringLiteral("No audio WAV files found in: ") + trackDir);
        return;
    }
    // Without Qt Multimedia the recording plays silent.
    const QString missing =
        ZorMissingLibrary::missingMessage({&ZOR_LAZY_LIBRARY(Qt5Multimedia)},
                                          QCoreApplication::translate("ZorPlaybackVoiceTrack",
                                                                      "Playing a recording's sound"),
                                          QStringLiteral("Qt Multimedia"));
    if (!missing.isEmpty()) {
        ZorMissingLibrary::tell(missing);
        mHasSystemAudio = mHasMicrophoneAudio = false;
        setErrorString(missing);
        return;
    }
    if (mHasSystemAudio) {
        mSystemPlayer = loadPlayer(mSystemAudioPath, "Failed to load system audio:", sinkFactory);
        mHasSystemAudio = mSystemPlayer;
        if (mSystemPlayer)
            connect(mSystemPlayer, &ZorAmplifiedAudioPlayer::positionChanged, this,
                    &ZorPlaybackVoiceTrack::onSystemAudioPositionChanged);
    }
    if (mHasMicrophoneAudio) {
        mMicrophonePlayer = loadPlayer(mMicrophonePath, "Failed to load microphone audio:", sinkFactory);
        mHasMicrophoneAudio = mMicrophonePlayer;
        if (mMicrophonePlayer)
            connect(mMicrophonePlayer, &ZorAmplifiedAudioPlayer::positionChanged, this,
                    &ZorPlaybackVoiceTrack::onMicrophonePositionChanged);
    }
}

ZorPlaybackVoiceTrack::~ZorPlaybackVoiceTrack()
{
    releasePlayers();
}

ZorAmplifiedAudioPlayer *ZorPlaybackVoiceTrack::loadPlayer(const QString &path, const char *failure,
                                                           const ZorAmplifiedAudioPlayer::SinkFactory &sinkFactory)
{
    auto *player = new ZorAmplifiedAudioPlayer(this);
    if (sinkFactory)
        player->setSinkFactory(sinkFactory);
    if (!player->load(path)) {
        qWarning().noquote() << failure << player->errorString();
        delete player;
        return nullptr;
    }
    player->setGain(1.0);
    player->setMuted(mMasterMuted);
    return player;
}

bool ZorPlaybackVoiceTrack::systemAudible() const
{
    return mSystemPlayer && mSystemEnabled && mHasSystemAudio && !mSystemMuted && mSystemGain > 0;
}

bool ZorPlaybackVoiceTrack::microphoneAudible() const
{
    return mMicrophonePlayer && mMicrophoneEnabled && mHasMicrophoneAudio && !mMicrophoneMuted && mMicrophoneGain > 0;
}

ZorAmplifiedAudioPlayer *ZorPlaybackVoiceTrack::leadingPlayer() const
{
    if (systemAudible())
        return mSystemPlayer;
    return microphoneAudible() ? mMicrophonePlayer : nullptr;
}

ZorAmplifiedAudioPlayer *ZorPlaybackVoiceTrack::followingPlayer() const
{
    return systemAudible() && microphoneAudible() ? mMicrophonePlayer : nullptr;
}

void ZorPlaybackVoiceTrack::seekToMs(qint64 ms)
{
    if (qAbs(ms - mPositionMs) < 50)
        return;
    ZorAmplifiedAudioPlayer *leading = leadingPlayer();
    const bool wasPlaying = leading && leading->isPlaying();
    if (wasPlaying)
        pause();
    mPositionMs = ms;
    mMicrophoneRealigned = false;
    if (mSystemPlayer && mSystemEnabled && mHasSystemAudio) {
        mSkipNextSystemPosition = true;
        mSystemPlayer->setPosition(ms);
    }
    if (mMicrophonePlayer && mMicrophoneEnabled && mHasMicrophoneAudio) {
        mSkipNextMicrophonePosition = true;
        mMicrophonePlayer->setPosition(ms);
    }
    if (wasPlaying)
        play();
}

void ZorPlaybackVoiceTrack::play()
{
    ZorAmplifiedAudioPlayer *leading = leadingPlayer();
    if (!leading)
        return;
    mPlayStartPositionMs = mPositionMs;
    mMicrophoneRealigned = false;
    if (ZorAmplifiedAudioPlayer *following = followingPlayer()) {
        following->setPlaybackRate(mPlaybackRate);
        following->play();
    }
    leading->setPlaybackRate(mPlaybackRate);
    leading->play();
}

void ZorPlaybackVoiceTrack::pause()
{
    if (mSystemPlayer)
        mSystemPlayer->pause();
    if (mMicrophonePlayer)
        mMicrophonePlayer->pause();
}

void ZorPlaybackVoiceTrack::releasePlayers()
{
    for (ZorAmplifiedAudioPlayer *player : {mSystemPlayer, mMicrophonePlayer}) {
        if (player) {
            player->stop();
            player->unload();
        }
    }
    mPositionMs = 0;
}

void ZorPlaybackVoiceTrack::setSystemAudioEnabled(bool on)
{
    mSystemEnabled = on;
    if (mSystemPlayer && (!on || !mHasSystemAudio))
        mSystemPlayer->pause();
}

void ZorPlaybackVoiceTrack::setMicrophoneEnabled(bool on)
{
    mMicrophoneEnabled = on;
    if (mMicrophonePlayer && (!on || !mHasMicrophoneAudio))
        mMicrophonePlayer->pause();
}

void ZorPlaybackVoiceTrack::setSystemAudioGain(double gain)
{
    mSystemGain = qBound(0.0, gain, 5.0);
    if (mSystemPlayer)
        mSystemPlayer->setGain(mSystemGain);
}

void ZorPlaybackVoiceTrack::setMicrophoneGain(double gain)
{
    mMicrophoneGain = qBound(0.0, gain, 5.0);
    if (mMicrophonePlayer)
        mMicrophonePlayer->setGain(mMicrophoneGain);
}

void ZorPlaybackVoiceTrack::setSystemAudioMuted(bool muted)
{
    mSystemMuted = muted;
    if (mSystemPlayer)
        mSystemPlayer->setMuted(muted);
}

void ZorPlaybackVoiceTrack::setMicrophoneMuted(bool muted)
{
    mMicrophoneMuted = muted;
    if (mMicrophonePlayer)
        mMicrophonePlayer->setMuted(muted);
}

void ZorPlaybackVoiceTrack::setMasterGain(double gain)
{
    mMasterGain = qBound(0.0, gain, 5.0);
    for (ZorAmplifiedAudioPlayer *player : {mSystemPlayer, mMicrophonePlayer}) {
        if (player)
            player->setGain(mMasterGain);
    }
}

void ZorPlaybackVoiceTrack::setMuted(bool muted)
{
    mMasterMuted = muted;
    for (ZorAmplifiedAudioPlayer *player : {mSystemPlayer, mMicrophonePlayer}) {
        if (player)
            player->setMuted(muted);
    }
}

void ZorPlaybackVoiceTrack::setPlaybackRate(double rate)
{
    rate = qBound(0.1, rate, 3.0);
    if (qFuzzyCompare(rate, mPlaybackRate))
        return;
    mPlaybackRate = rate;
    for (ZorAmplifiedAudioPlayer *player : {mSystemPlayer, mMicrophonePlayer}) {
        if (player)
            player->setPlaybackRate(rate);
    }
}

void ZorPlaybackVoiceTrack::onSystemAudioPositionChanged(qint64 position)
{
    if (mSkipNextSystemPosition) {
        mSkipNextSystemPosition = false;
        return;
    }
    if (!systemAudible())
        return;
    mPositionMs = position;
    if (!microphoneAudible() || mMicrophoneRealigned)
        return;
    const qint64 microphone = mMicrophonePlayer->position();
    if (position >= mPlayStartPositionMs + 120 && position <= mPlayStartPositionMs + 600
        && qAbs(microphone - position) > 250) {
        mMicrophoneRealigned = true;
        mSkipNextMicrophonePosition = true;
        mMicrophonePlayer->setPosition(position);
        mMicrophonePlayer->play();
    }
}

void ZorPlaybackVoiceTrack::onMicrophonePositionChanged(qint64 position)
{
    if (mSkipNextMicrophonePosition) {
        mSkipNextMicrophonePosition = false;
        return;
    }
    if (systemAudible())
        return;
    if (microphoneAudible())
        mPositionMs = position;
}
