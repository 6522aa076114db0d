#include "zorplaybacktrackmanager.h"

#include "zorlogsanitizer.h"
#include "zorplaybackcountdowntrack.h"
#include "zorplaybackkeyboardtrack.h"
#include "zorplaybackmousetrack.h"
#include "zorplaybackscreentrack.h"
#include "zorplaybackvoicetrack.h"
#include "zorrecordfolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

int gTickCounter = 0;

qint64 roundHalfUp(double value)
{
    return qint64(std::floor(value + 0.5));
}

} // namespace

ZorPlaybackTrackManager::ZorPlaybackTrackManager(const QString &recordingDir, bool preferHardwareDecoding,
                                                 QObject *parent, Environment environment)
    : QObject(parent)
    , mRecordingDir(recordingDir)
    , mPreferHardwareDecoding(preferHardwareDecoding)
    , mEnvironment(std::move(environment))
{
    mTimer.setTimerType(Qt::PreciseTimer);
    connect(&mTimer, &QTimer::timeout, this, &ZorPlaybackTrackManager::onPlaybackTick);
    loadManagerMetadata();
    setupPlaybackTracks();
}

ZorPlaybackTrackManager::~ZorPlaybackTrackManager()
{
    releaseResources();
    mTimer.stop();
    mState = Stopped;
    mProgressTrack = nullptr;
    qDeleteAll(mTracks);
    mTracks.clear();
}

template<typename T>
QList<T *> ZorPlaybackTrackManager::tracksOf() const
{
    QList<T *> found;
    for (ZorPlaybackTrack *track : mTracks) {
        if (auto *typed = qobject_cast<T *>(track))
            found << typed;
    }
    return found;
}

template<typename T>
void ZorPlaybackTrackManager::deleteLastTrack()
{
    const QList<T *> found = tracksOf<T>();
    if (!found.isEmpty()) {
        mTracks.removeOne(found.last());
        delete found.last();
    }
}

ZorPlaybackScreenTrack *ZorPlaybackTrackManager::screenTrack() const
{
    const QList<ZorPlaybackScreenTrack *> found = tracksOf<ZorPlaybackScreenTrack>();
    return found.isEmpty() ? nullptr : found.first();
}

ZorPlaybackMouseTrack *ZorPlaybackTrackManager::mouseTrack() const
{
    const QList<ZorPlaybackMouseTrack *> found = tracksOf<ZorPlaybackMouseTrack>();
    return found.isEmpty() ? nullptr : found.first();
}

ZorPlaybackMouseTrack *ZorPlaybackTrackManager::createMouseTrack(const char *incomplete, const char *invalid)
{
    const QString folder = mRecordingDir + ZorRecordFolder::kMouseDir;
    if (!QFileInfo::exists(folder + ZorRecordFolder::kMouseMovesFile)
        || !QFileInfo::exists(folder + ZorRecordFolder::kCursorFile)) {
        qWarning() << incomplete;
        return nullptr;
    }
    auto *mouse = new ZorPlaybackMouseTrack(folder);
    if (!mouse->errorString().isEmpty()) {
        if (invalid)
            qWarning() << invalid;
        delete mouse;
        return nullptr;
    }
    mouse->setPixelRatio(mPixelRatio);
    return mouse;
}

void ZorPlaybackTrackManager::setMouseTrackEnabled(bool on)
{
    if (on == mMouseTrackEnabled)
        return;
    if (!on) {
        mMouseTrackEnabled = false;
        deleteLastTrack<ZorPlaybackMouseTrack>();
        return;
    }
    if (mouseTrack())
        return;
    if (ZorPlaybackMouseTrack *mouse = createMouseTrack(
            "[ZorPlaybackTrackManager::setMouseTrackEnabled] Cannot enable incomplete mouse track", nullptr)) {
        mTracks << mouse;
        mMouseTrackEnabled = true;
    }
}

void ZorPlaybackTrackManager::setMouseEffects(int clickEffect, int wheelEffect)
{
    if (ZorPlaybackMouseTrack *mouse = mouseTrack()) {
        mouse->setClickEffectType(clickEffect);
        mouse->setWheelEffectType(wheelEffect);
    }
}

ZorPlaybackKeyboardTrack *ZorPlaybackTrackManager::keyboardTrack() const
{
    const QList<ZorPlaybackKeyboardTrack *> found = tracksOf<ZorPlaybackKeyboardTrack>();
    return found.isEmpty() ? nullptr : found.first();
}

ZorPlaybackKeyboardTrack *ZorPlaybackTrackManager::createKeyboardTrack(double scale, const char *incomplete,
                                                                       const char *invalid)
{
    const QString folder = mRecordingDir + ZorRecordFolder::kKeyboardDir;
    if (!QFileInfo::exists(folder + ZorRecordFolder::kKeyMetaFile)) {
        qWarning() << incomplete;
        return nullptr;
    }
    auto *keyboard = new ZorPlaybackKeyboardTrack(folder, mTotalFrames, this, scale);
    if (!keyboard->errorString().isEmpty()) {
        qWarning() << invalid;
        delete keyboard;
        return nullptr;
    }
    return keyboard;
}

void ZorPlaybackTrackManager::setKeyboardTrackEnabled(bool on)
{
    if (on == mKeyboardTrackEnabled)
        return;
    if (!on) {
        mKeyboardTrackEnabled = false;
        deleteLastTrack<ZorPlaybackKeyboardTrack>();
        return;
    }
    if (keyboardTrack())
        return;
    if (ZorPlaybackKeyboardTrack *keyboard = createKeyboardTrack(
            1.25, "[ZorPlaybackTrackManager::setKeyboardTrackEnabled] Cannot enable incomplete keyboard track",
            "[ZorPlaybackTrackManager::setKeyboardTrackEnabled] Cannot enable invalid keyboard track")) {
        mTracks << keyboard;
        mKeyboardTrackEnabled = true;
    }
}

ZorPlaybackVoiceTrack *ZorPlaybackTrackManager::voiceTrack() const
{
    const QList<ZorPlaybackVoiceTrack *> found = tracksOf<ZorPlaybackVoiceTrack>();
    return found.isEmpty() ? nullptr : found.first();
}

bool ZorPlaybackTrackManager::loadManagerMetadata()
{
    const QString path = mRecordingDir + ZorRecordFolder::kMetaFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot open manager metadata:" << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    file.close();
    QJsonDocument document;
    QString error;
    if (!ZorReadJsonFile(path, &document, &error) || !document.isObject()) {
        qWarning() << "Invalid manager metadata format";
        return false;
    }
    const ZorRecordMeta meta = ZorRecordMeta::fromJson(document.object());
    mRecordArea = meta.recordArea;
    // Every tick and position divides by the rate; a broken description
    // plays at the default rate instead.
    mFps = meta.fps;
    if (mFps <= 0) {
        qWarning() << "[ZorPlaybackTrackManager::loadManagerMetadata] Invalid fps" << meta.fps << "; using 25";
        mFps = 25;
    }
    mRecordedFrames = qMax(meta.totalFrames, meta.actualRecordedFrames);
    mPixelRatio = meta.pixelRatio;
    mDevicePixelRatio = meta.devicePixelRatio;
    mDurationMs = meta.durationMs;
    if (meta.durationMissing)
        qWarning() << "[ZorPlaybackTrackManager::loadManagerMetadata] No recording duration found in metadata";
    mScreenTrackEnabled = meta.screenTrack;
    mMouseTrackEnabled = meta.mouseTrack;
    mKeyboardTrackEnabled = meta.keyboardTrack;
    mSystemAudioEnabled = meta.systemAudio;
    mMicrophoneEnabled = meta.microphoneAudio;
    return true;
}

void ZorPlaybackTrackManager::setupPlaybackTracks()
{
    if (mScreenTrackEnabled) {
        const QString folder = mRecordingDir + ZorRecordFolder::kScreenDir;
        if (!QFileInfo(folder).isDir())
            qWarning().noquote() << "[ZorPlaybackTrackManager::setupPlaybackTracks] Screen track enabled but directory "
                                    "not found:"
                                 << ZorLogSanitizer::SafePathForLog(folder);
        auto *screen = new ZorPlaybackScreenTrack(folder, mPreferHardwareDecoding, mDevicePixelRatio);
        if (!screen->errorString().isEmpty()) {
            qCritical().noquote() << "Screen track creation failed:" << screen->errorString();
            delete screen;
        } else {
            const qint64 expected = mDurationMs >= 1 ? roundHalfUp(double(mFps) * mDurationMs / 1000.0) : 0;
            screen->ensureLogicalFrameCount(int(qMin<qint64>(qMax<qint64>(expected, mRecordedFrames),
                                                             ZorRecordFolder::kMaxFrameIndexes * 10LL)));
            mTracks << screen;
        }
    }
    if (mMouseTrackEnabled) {
        ZorPlaybackScreenTrack *screen = screenTrack();
        ZorPlaybackMouseTrack *mouse = createMouseTrack(
            "[ZorPlaybackTrackManager::setupPlaybackTracks] Mouse track data is incomplete; skipping it",
            "[ZorPlaybackTrackManager::setupPlaybackTracks] Mouse track is incomplete; skipping it");
        if (mouse) {
            mouse->setFrameIndexes(screen ? screen->frameIndexes() : QVector<int>());
            mouse->setFps(mFps);
            mTracks << mouse;
        } else {
            mMouseTrackEnabled = false;
        }
    }
    if (mSystemAudioEnabled || mMicrophoneEnabled) {
        const QString folder = mRecordingDir + ZorRecordFolder::kVoiceDir;
        if (!QFileInfo(folder).isDir())
            qWarning().noquote() << "[ZorPlaybackTrackManager::setupPlaybackTracks] Voice track enabled but directory "
                                    "not found:"
                                 << ZorLogSanitizer::SafePathForLog(folder);
        auto *voice = new ZorPlaybackVoiceTrack(folder, mEnvironment.audioSinks);
        voice->setSystemAudioEnabled(mSystemAudioEnabled);
        voice->setMicrophoneEnabled(mMicrophoneEnabled);
        mTracks << voice;
    }
    mProgressTrack = new ZorPlaybackCountdownTrack(mRecordingDir);
    mProgressTrack->setVisible(mProgressVisible);
    mProgressTrack->setScale(mPixelRatio);
    mTracks << mProgressTrack;

    analyzeTrackFrameCounts();
    if (mDurationMs < 1 && mFps > 0 && mTotalFrames > 0)
        mDurationMs = roundHalfUp(double(mTotalFrames) * 1000.0 / mFps);
    if (mKeyboardTrackEnabled) {
        ZorPlaybackKeyboardTrack *keyboard = createKeyboardTrack(
            mPixelRatio, "[ZorPlaybackTrackManager::setupPlaybackTracks] Keyboard track data is incomplete; skipping it",
            "[ZorPlaybackTrackManager::setupPlaybackTracks] Keyboard track is invalid; skipping it");
        if (keyboard)
            mTracks << keyboard;
        else
            mKeyboardTrackEnabled = false;
    }
}

void ZorPlaybackTrackManager::analyzeTrackFrameCounts()
{
    if (mFrameCountsAnalyzed)
        return;
    int frames = 1;
    if (!mScreenTrackEnabled) {
        qWarning() << "[ZorPlaybackTrackManager::analyzeTrackFrameCounts] Screen track disabled, cannot determine "
                      "frame count";
    } else if (ZorPlaybackScreenTrack *screen = screenTrack()) {
        frames = screen->logicFrameCount();
        if (frames <= 0) {
            qWarning() << "[ZorPlaybackTrackManager::analyzeTrackFrameCounts] Screen track has no logic frames, using "
                          "fallback";
            frames = 1;
        }
    } else {
        qCritical() << "[ZorPlaybackTrackManager::analyzeTrackFrameCounts] No screen track found in tracks list";
    }
    mTotalFrames = frames;
    if (mProgressTrack) {
        mProgressTrack->setFrameTotal(mTotalFrames);
        mProgressTrack->setFps(mFps);
        mProgressTrack->setAreaRect(mRecordArea);
    }
    mFrameCountsAnalyzed = true;
}

qint64 ZorPlaybackTrackManager::now()
{
    if (!mClockStarted) {
        mClockStarted = true;
        mElapsed.start();
        if (mEnvironment.clock)
            mClockOffsetMs = 0;
    }
    return mEnvironment.clock ? mEnvironment.clock() : mElapsed.elapsed();
}

qint64 ZorPlaybackTrackManager::audioPositionOf(int frame) const
{
    if (mDurationMs < 1 || mTotalFrames < 1)
        return 0;
    return qint64(mDurationMs * (double(frame) / mTotalFrames));
}

int ZorPlaybackTrackManager::tickInterval() const
{
    const int interval = int(1000.0 / (mFps * mSpeed));
    return interval < 2 ? 1 : interval;
}

void ZorPlaybackTrackManager::setPictureFrame(int frame)
{
    for (ZorPlaybackTrack *track : qAsConst(mTracks)) {
        if (!qobject_cast<ZorPlaybackVoiceTrack *>(track))
            track->setCurrentFrame(frame);
    }
}

void ZorPlaybackTrackManager::play()
{
    if (mState == Playing)
        return;
    if (mCurrentFrame < 0 || mCurrentFrame >= mTotalFrames) {
        mCurrentFrame = 0;
        emit sigFrameChanged(0);
    }
    mPausedFrame = -1;
    mState = Playing;
    const qint64 started = now();
    if (mProgressTrack)
        mProgressTrack->setPlaying(true);
    for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>()) {
        voice->seekToMs(audioPositionOf(mCurrentFrame));
        voice->play();
        voice->setPlaybackRate(mSpeed);
    }
    mClockOffsetMs = started - qint64(mCurrentFrame * 1000.0 / (mFps * mSpeed));
    mTimer.start(tickInterval());
    emit sigPlaybackStarted();
}

void ZorPlaybackTrackManager::onPlaybackTick()
{
    if (mState != Playing)
        return;
    const qint64 nowMs = now();
    const qint64 elapsed = nowMs - mClockOffsetMs;
    qint64 target = qint64(double(elapsed * mFps) * mSpeed / 1000.0);
    if (target < 0)
        target = 0;
    if (target >= mTotalFrames)
        target = mTotalFrames - 1;

    bool changed = true;
    if (target >= qint64(mCurrentFrame) + 2) {
        // Decoding fell behind: show only the next frame and let the clock
        // treat it as on time, so playback slows down instead of skipping.
        target = mCurrentFrame + 1;
        mClockOffsetMs = nowMs - qint64(double(target) / mFps / mSpeed * 1000.0);
    } else if (target == mCurrentFrame) {
        changed = false;
    }
    if (changed) {
        mCurrentFrame = int(target);
        ++gTickCounter;
        const int whole = int(mSpeed);
        const int divisor = (mSpeed > 1.5 && whole >= 2) ? whole : 1;
        setPictureFrame(mCurrentFrame);
        if (gTickCounter % divisor == 0 || mCurrentFrame >= mTotalFrames)
            emit sigFrameChanged(mCurrentFrame);
    }

    if (mCurrentFrame >= mTotalFrames - 1 && double(elapsed) >= mTotalFrames * 1000.0 / (mFps * mSpeed)) {
        mTimer.stop();
        mState = Stopped;
        if (mProgressTrack)
            mProgressTrack->setPlaying(false);
        for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>())
            voice->pause();
        if (ZorPlaybackMouseTrack *mouse = mouseTrack())
            mouse->resetEffects();
        rewindToStart();
        if (ZorPlaybackKeyboardTrack *keyboard = keyboardTrack())
            keyboard->resetOverlay();
        emit sigPlaybackStopped();
    }
}

void ZorPlaybackTrackManager::pause()
{
    if (mState != Playing)
        return;
    mTimer.stop();
    mState = Paused;
    if (mProgressTrack)
        mProgressTrack->setPlaying(false);
    mPausedFrame = mCurrentFrame;
    for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>())
        voice->pause();
    if (ZorPlaybackMouseTrack *mouse = mouseTrack())
        mouse->resetEffects();
    emit sigPlaybackPaused();
}

void ZorPlaybackTrackManager::rewindToStart()
{
    mCurrentFrame = 0;
    for (ZorPlaybackTrack *track : qAsConst(mTracks)) {
        if (auto *voice = qobject_cast<ZorPlaybackVoiceTrack *>(track)) {
            voice->seekToMs(0);
        } else if (auto *screen = qobject_cast<ZorPlaybackScreenTrack *>(track)) {
            if (screen->reinitializeDecoder())
                screen->setCurrentFrame(0);
        } else {
            track->setCurrentFrame(0);
        }
    }
    emit sigFrameChanged(0);
}

void ZorPlaybackTrackManager::seekToFrame(int frame, bool forceAudioSync)
{
    if (frame < 0 || frame >= mTotalFrames)
        return;
    const int from = (mState == Paused && mPausedFrame >= 0) ? mPausedFrame : mCurrentFrame;
    const bool resync = forceAudioSync || qAbs(frame - from) >= 3;
    mCurrentFrame = frame;
    if (mState == Playing && resync)
        mClockOffsetMs = now() - qint64(double(frame) / mFps * 1000.0 / mSpeed);
    if (resync || mState == Paused) {
        for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>())
            voice->seekToMs(audioPositionOf(frame));
    }
    setPictureFrame(frame);
    emit sigFrameChanged(frame);
}

void ZorPlaybackTrackManager::setFrameSilently(int frame)
{
    if (frame < 0 || frame >= mTotalFrames)
        return;
    mCurrentFrame = frame;
    setPictureFrame(frame);
}

void ZorPlaybackTrackManager::setPlaybackSpeed(double speed)
{
    if (speed <= 0) {
        qWarning() << "Invalid playback speed:" << speed << ", must be greater than 0";
        return;
    }
    speed = qBound(0.1, speed, 3.0);
    if (qFuzzyCompare(speed, mSpeed))
        return;
    mSpeed = speed;
    emit sigPlaybackSpeedChanged(mSpeed);
    if (mState == Playing && mTimer.isActive()) {
        mTimer.setInterval(tickInterval());
        mClockOffsetMs = now() - qint64(mCurrentFrame * 1000.0 / (mFps * mSpeed));
    }
    for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>())
        voice->setPlaybackRate(mSpeed);
    if (mProgressTrack)
        mProgressTrack->setSpeed(mSpeed);
}

void ZorPlaybackTrackManager::paintTracks(QPainter *painter)
{
    if (!painter)
        return;
    for (ZorPlaybackTrack *track : qAsConst(mTracks)) {
        if (track->isVisible())
            track->paint(painter);
    }
}

void ZorPlaybackTrackManager::setUseImageFrames(bool on)
{
    for (ZorPlaybackScreenTrack *screen : tracksOf<ZorPlaybackScreenTrack>())
        screen->setUseImageFrames(on);
}

void ZorPlaybackTrackManager::releaseResources()
{
    if (mState == Playing) {
        mTimer.stop();
        mState = Stopped;
    }
    for (ZorPlaybackScreenTrack *screen : tracksOf<ZorPlaybackScreenTrack>())
        screen->releaseResources();
    for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>())
        voice->releasePlayers();
}

void ZorPlaybackTrackManager::setProgressVisible(bool visible)
{
    mProgressVisible = visible;
    if (mProgressTrack)
        mProgressTrack->setVisible(visible);
}

void ZorPlaybackTrackManager::setProgressRange(int startMs, int endMs)
{
    if (!mProgressTrack || mTotalFrames <= 0 || mDurationMs <= 0)
        return;
    const qint64 last = mTotalFrames - 1;
    const qint64 start = qBound<qint64>(0, startMs * last / mDurationMs, last);
    const qint64 end = qBound<qint64>(0, last * endMs / mDurationMs, last);
    mProgressTrack->setRange(int(start), int(end));
}

void ZorPlaybackTrackManager::clearProgressRange()
{
    if (mProgressTrack)
        mProgressTrack->clearRange();
}

void ZorPlaybackTrackManager::setProgressStyle(int style)
{
    if (mProgressTrack)
        mProgressTrack->setDisplayMode(style);
}

int ZorPlaybackTrackManager::progressStyle() const
{
    return mProgressTrack ? mProgressTrack->displayMode() : 0;
}

void ZorPlaybackTrackManager::setProgressColor(const QColor &color)
{
    if (mProgressTrack)
        mProgressTrack->setForegroundColor(color);
}

QColor ZorPlaybackTrackManager::progressColor() const
{
    return mProgressTrack ? mProgressTrack->foregroundColor() : QColor(0x00, 0x7A, 0xFF);
}

void ZorPlaybackTrackManager::setProgressBackgroundColor(const QColor &color)
{
    if (mProgressTrack)
        mProgressTrack->setBackgroundColor(color);
}

QColor ZorPlaybackTrackManager::progressBackgroundColor() const
{
    return mProgressTrack ? mProgressTrack->backgroundColor() : QColor(0xC8, 0xC8, 0xC8);
}

void ZorPlaybackTrackManager::setProgressBarThickness(int size)
{
    if (mProgressTrack)
        mProgressTrack->setBarHeight(qBound(1, size / 2, 20));
}

int ZorPlaybackTrackManager::progressBarThickness() const
{
    return mProgressTrack ? mProgressTrack->barHeight() : 6;
}

void ZorPlaybackTrackManager::setProgressFontSize(int size)
{
    if (mProgressTrack)
        mProgressTrack->setFontPixelSize(size);
}

int ZorPlaybackTrackManager::progressFontSize() const
{
    return mProgressTrack ? mProgressTrack->fontPixelSize() : 16;
}

void ZorPlaybackTrackManager::setMasterGain(double gain)
{
    for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>())
        voice->setMasterGain(gain);
}

double ZorPlaybackTrackManager::masterGain() const
{
    ZorPlaybackVoiceTrack *voice = voiceTrack();
    return voice ? voice->masterGain() : 1.0;
}

void ZorPlaybackTrackManager::setMuted(bool muted)
{
    for (ZorPlaybackVoiceTrack *voice : tracksOf<ZorPlaybackVoiceTrack>())
        voice->setMuted(muted);
}

bool ZorPlaybackTrackManager::isMuted() const
{
    ZorPlaybackVoiceTrack *voice = voiceTrack();
    return voice && voice->isMuted();
}
