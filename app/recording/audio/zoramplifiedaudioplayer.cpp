#include "zoramplifiedaudioplayer.h"

#include "zoraudiodsp.h"

#include <QAudioOutput>
#include <QDebug>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kChunkBytes = 102400;
constexpr int kRefillIntervalMs = 20;
constexpr int kReadAheadSeconds = 2;

bool fuzzyOne(double x)
{
    return qFuzzyCompare(x, 1.0);
}

class QtAudioSink final : public ZorAudioSink
{
public:
    QtAudioSink(const QAudioFormat &format, ZorAmplifiedAudioPlayer *player)
        : mOutput(new QAudioOutput(format, player))
    {
        mOutput->setBufferSize(32768);
        mOutput->setNotifyInterval(kRefillIntervalMs);
        // By name: Qt Multimedia loads with the first playback.
        QObject::connect(mOutput, SIGNAL(stateChanged(QAudio::State)), player,
                         SLOT(onAudioOutputStateChanged(QAudio::State)));
        QObject::connect(mOutput, SIGNAL(notify()), player, SLOT(processAudioData()), Qt::UniqueConnection);
    }
    ~QtAudioSink() override
    {
        mOutput->stop();
        mOutput->disconnect();
        mOutput->deleteLater();
    }
    QIODevice *start() override { return mOutput->start(); }
    void stop() override { mOutput->stop(); }
    void suspend() override { mOutput->suspend(); }
    void resume() override { mOutput->resume(); }
    int bytesFree() const override { return mOutput->bytesFree(); }
    void setVolume(double volume) override { mOutput->setVolume(volume); }
    QAudio::State state() const override { return mOutput->state(); }
    QAudio::Error error() const override { return mOutput->error(); }

private:
    QAudioOutput *mOutput;
};

} // namespace

ZorAmplifiedAudioPlayer::ZorAmplifiedAudioPlayer(QObject *parent)
    : QObject(parent)
    , mRefillTimer(new QTimer(this))
{
    mRefillTimer->setInterval(kRefillIntervalMs);
    connect(mRefillTimer, &QTimer::timeout, this, &ZorAmplifiedAudioPlayer::onTick);
    mSinkFactory = [](const QAudioFormat &format, ZorAmplifiedAudioPlayer *player) {
        return std::unique_ptr<ZorAudioSink>(new QtAudioSink(format, player));
    };
}

ZorAmplifiedAudioPlayer::~ZorAmplifiedAudioPlayer()
{
    stop();
    releaseOutput();
}

void ZorAmplifiedAudioPlayer::setSinkFactory(SinkFactory factory)
{
    mSinkFactory = std::move(factory);
}

void ZorAmplifiedAudioPlayer::fail(const QString &error, bool log, bool emitSignal)
{
    mErrorString = error;
    if (log)
        qWarning().noquote() << "[ZorAmplifiedAudioPlayer]" << error;
    if (emitSignal)
        emit errorOccurred(error);
}

QAudioFormat ZorAmplifiedAudioPlayer::audioFormat(const ZorWavInfo &info, QString *error)
{
    QAudioFormat format;
    format.setSampleRate(info.sampleRate);
    format.setChannelCount(info.channels);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    const bool pcm = info.formatTag == 1 || info.formatTag == 0xFFFE;
    if (info.formatTag == 3) {
        format.setSampleType(QAudioFormat::Float);
        format.setSampleSize(32);
    } else if (pcm && (info.bitsPerSample == 8 || info.bitsPerSample == 16 || info.bitsPerSample == 32)) {
        format.setSampleType(info.bitsPerSample == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
        format.setSampleSize(info.bitsPerSample);
    } else if (pcm) {
        *error = QStringLiteral("Unsupported bits per sample: %1").arg(info.bitsPerSample);
        return {};
    } else {
        *error = QStringLiteral("Unsupported audio format: %1").arg(info.formatTag);
        return {};
    }
    return format;
}

bool ZorAmplifiedAudioPlayer::load(const QString &filePath)
{
    if (filePath.isEmpty()) {
        fail(QStringLiteral("File path is empty"));
        return false;
    }
    if (!QFileInfo::exists(filePath)) {
        fail(QStringLiteral("File does not exist: %1").arg(filePath));
        return false;
    }
    stop();
    releaseOutput();
    mBytesWritten = 0;
    mStartPositionMs = 0;
    mDurationMs = 0;
    mLoaded = false;
    mCurrentGain = mTargetGain;
    clearQueue();
    mFormat = QAudioFormat();
    mFilePath = filePath;
    if (!parseFile())
        return false;
    setupOutput();
    return true;
}

bool ZorAmplifiedAudioPlayer::parseFile()
{
    mFile.reset(new QFile(mFilePath));
    mInfo = ZorWavInfo();
    QString error;
    QAudioFormat format;
    if (!mFile->open(QIODevice::ReadOnly))
        error = QStringLiteral("Failed to open file: %1").arg(mFilePath);
    else if (ZorReadWavInfo(mFile.get(), &mInfo, &error))
        format = audioFormat(mInfo, &error);
    if (!error.isEmpty()) {
        mFile.reset();
        fail(error);
        return false;
    }
    mFormat = format;
    mFile->seek(mInfo.dataOffset);
    mReadPos = 0;
    mDurationMs = mInfo.durationMs();
    emit durationChanged(mDurationMs);
    mLoaded = true;
    return true;
}

void ZorAmplifiedAudioPlayer::setupOutput()
{
    releaseOutput();
    mOutput = mSinkFactory(mFormat, this);
    mOutput->setVolume(mMuted ? 0.0 : 1.0);
    mOutputDevice = mOutput->start();
    if (!mOutputDevice)
        fail(QStringLiteral("Failed to start audio output device"));
}

void ZorAmplifiedAudioPlayer::releaseOutput()
{
    mOutputDevice = nullptr;
    mOutput.reset();
}

void ZorAmplifiedAudioPlayer::clearQueue()
{
    mQueue.clear();
    mPendingBytes.clear();
}

qint64 ZorAmplifiedAudioPlayer::readAheadBytes() const
{
    const int frameBytes = qMax(1, mInfo.bytesPerFrame());
    return qMax<qint64>(kChunkBytes, qint64(mInfo.sampleRate) * frameBytes * kReadAheadSeconds);
}

qint64 ZorAmplifiedAudioPlayer::queuedBytes() const
{
    return mQueue.size();
}

// Tops the read-ahead up to its bound; the file is never read whole.
bool ZorAmplifiedAudioPlayer::refill()
{
    if (!mFile || !mLoaded)
        return false;
    bool any = false;
    while (mQueue.size() < readAheadBytes() && mReadPos < mInfo.dataSize) {
        const QByteArray piece = mFile->read(qMin<qint64>(kChunkBytes, mInfo.dataSize - mReadPos));
        if (piece.isEmpty())
            break;
        mReadPos += piece.size();
        mQueue.append(piece);
        any = true;
    }
    return any;
}

void ZorAmplifiedAudioPlayer::play()
{
    if (!mLoaded) {
        fail(QStringLiteral("No audio source set"), false);
        return;
    }
    if (mPlaying)
        return;
    // After the end (or a stop) the file is read again from the position.
    if (mQueue.isEmpty() && mPendingBytes.isEmpty() && mReadPos >= mInfo.dataSize)
        setPosition(mStartPositionMs);
    mPlaying = true;
    if (mOutput) {
        if (mOutput->state() == QAudio::SuspendedState)
            mOutput->resume();
        else if (mOutput->state() == QAudio::StoppedState)
            mOutputDevice = mOutput->start();
        processAudioData();
    }
    mRefillTimer->start();
    emit stateChanged(true);
}

void ZorAmplifiedAudioPlayer::pause()
{
    if (!mPlaying)
        return;
    mPlaying = false;
    if (mOutput)
        mOutput->suspend();
    mRefillTimer->stop();
    emit stateChanged(false);
}

void ZorAmplifiedAudioPlayer::stop()
{
    if (!mPlaying && mStartPositionMs == 0)
        return;
    mPlaying = false;
    mStartPositionMs = 0;
    mBytesWritten = 0;
    if (mOutput)
        mOutput->stop();
    clearQueue();
    mReadPos = mInfo.dataSize; // the next play starts from the beginning
    mRefillTimer->stop();
    emit stateChanged(false);
    emit positionChanged(0);
}

void ZorAmplifiedAudioPlayer::unload()
{
    stop();
    releaseOutput();
    clearQueue();
    mQueue.squeeze();
    mPendingBytes.squeeze();
    mFile.reset();
    mBytesWritten = 0;
    mInfo = ZorWavInfo();
    mReadPos = 0;
    mStartPositionMs = 0;
    mDurationMs = 0;
    mLoaded = false;
}

void ZorAmplifiedAudioPlayer::setPosition(qint64 ms)
{
    if (!mLoaded || !mFile)
        return;
    mStartPositionMs = qBound<qint64>(0, ms, mDurationMs);
    const int frameBytes = mInfo.bytesPerFrame();
    const qint64 offset = qMin(mStartPositionMs * mInfo.sampleRate / 1000 * frameBytes, mInfo.dataSize);
    const bool wasPlaying = mPlaying;
    if (wasPlaying) {
        mPlaying = false;
        if (mOutput)
            mOutput->suspend();
        mRefillTimer->stop();
        emit stateChanged(false);
    }
    clearQueue();
    mBytesWritten = 0;
    if (!mFile->seek(mInfo.dataOffset + offset)) {
        qWarning() << "ZorAmplifiedAudioPlayer: Failed to seek in file";
        mReadPos = mInfo.dataSize;
        return;
    }
    mReadPos = offset;
    refill();
    emit positionChanged(mStartPositionMs);
    if (wasPlaying)
        play();
}

qint64 ZorAmplifiedAudioPlayer::position() const
{
    return ZorAudioDsp::positionMs(mBytesWritten, mPlaybackRate, mInfo.bytesPerFrame(), mInfo.sampleRate,
                                   mStartPositionMs);
}

void ZorAmplifiedAudioPlayer::setGain(double gain)
{
    mTargetGain = qBound(0.0, gain, 5.0);
}

void ZorAmplifiedAudioPlayer::setMuted(bool muted)
{
    mMuted = muted;
    if (mOutput)
        mOutput->setVolume(muted ? 0.0 : 1.0);
}

void ZorAmplifiedAudioPlayer::setPlaybackRate(double rate)
{
    mPlaybackRate = rate <= 0.1 ? 0.1 : qMin(rate, 3.0);
}

QByteArray ZorAmplifiedAudioPlayer::processChunk(const QByteArray &chunk)
{
    if (chunk.isEmpty() || !mFormat.isValid())
        return chunk;
    mCurrentGain = ZorAudioDsp::nextGain(mCurrentGain, mTargetGain);
    if (mMuted || qAbs(mCurrentGain) <= 1e-12)
        return QByteArray(chunk.size(), '\0');
    if (fuzzyOne(mCurrentGain) && fuzzyOne(mPlaybackRate))
        return chunk;
    if (!ZorAudioDsp::isProcessable(mFormat))
        return chunk;
    QByteArray out = ZorAudioDsp::applyGain(chunk, mFormat, mCurrentGain);
    if (!fuzzyOne(mPlaybackRate))
        out = ZorAudioDsp::changeTempo(out, mFormat, mPlaybackRate);
    return out;
}

void ZorAmplifiedAudioPlayer::processAudioData()
{
    if (!mOutputDevice || !mOutput || !mPlaying)
        return;
    qint64 budget = mOutput->bytesFree();
    if (budget <= 0)
        budget = 4096;
    const int frameBytes = qMax(1, mInfo.bytesPerFrame());
    for (;;) {
        if (mPendingBytes.isEmpty()) {
            if (mQueue.isEmpty())
                refill();
            if (mQueue.isEmpty())
                break;
            const int take = qMin(mQueue.size(), kChunkBytes / frameBytes * frameBytes);
            mPendingBytes = processChunk(mQueue.left(take));
            mQueue.remove(0, take);
        }
        const qint64 written = mOutputDevice->write(mPendingBytes.constData(), qMin<qint64>(budget, mPendingBytes.size()));
        if (written <= 0) {
            if (written < 0)
                qWarning() << "ZorAmplifiedAudioPlayer: Error writing audio data:" << written;
            break;
        }
        mPendingBytes.remove(0, int(written));
        mBytesWritten += written;
        budget -= written;
        if (budget <= 0)
            break;
    }
}

void ZorAmplifiedAudioPlayer::onTick()
{
    if (!mPlaying || !mFormat.isValid())
        return;
    emit positionChanged(position());
    refill();
    processAudioData();
}

void ZorAmplifiedAudioPlayer::onAudioOutputStateChanged(QAudio::State state)
{
    if (!mOutput)
        return;
    if (state == QAudio::StoppedState && mOutput->error() != QAudio::NoError) {
        fail(QStringLiteral("Audio output error: %1").arg(int(mOutput->error())));
    } else if (state == QAudio::IdleState && mQueue.isEmpty() && mPendingBytes.isEmpty()
               && mReadPos >= mInfo.dataSize) {
        stop();
    }
}
