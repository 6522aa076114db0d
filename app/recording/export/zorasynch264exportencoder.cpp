#include "zorasynch264exportencoder.h"

#include "zorvideoencoder.h"

#include <QDebug>

ZorAsyncH264ExportEncoder::ZorAsyncH264ExportEncoder(const Params &params, EncoderFactory factory)
    : mParams(params)
    , mFactory(std::move(factory))
{
    mParams.queueLimit = qMax(1, params.queueLimit);
    if (!mFactory) {
        mFactory = [](const Params &p) -> std::unique_ptr<ZorVideoEncoder> {
            h264Encoder::Params library;
            library.hardwareAcceleration = true;
            library.frameSize = p.size;
            library.imageFormat = p.pixelFormat;
            library.outputPath = p.outputPath;
            library.fps = p.fps;
            library.quality = p.quality;
            return std::make_unique<h264Encoder>(library);
        };
    }
    QMutexLocker lock(&mMutex);
    start(QThread::InheritPriority);
    while (!mStarted)
        mStartedCondition.wait(&mMutex);
}

ZorAsyncH264ExportEncoder::~ZorAsyncH264ExportEncoder()
{
    if (isRunning())
        abort();
    wait();
}

bool ZorAsyncH264ExportEncoder::isReady() const
{
    QMutexLocker lock(&mMutex);
    return mValid && !mFailed;
}

bool ZorAsyncH264ExportEncoder::hasFailed() const
{
    QMutexLocker lock(&mMutex);
    return mFailed;
}

bool ZorAsyncH264ExportEncoder::addFrame(qint64 index, const QImage &image)
{
    QMutexLocker lock(&mMutex);
    if (!mValid || mFailed || mFinishRequested || mAbortRequested || mQueue.size() >= mParams.queueLimit)
        return false;
    mQueue.enqueue({index, image});
    mWorkReady.wakeAll();
    return true;
}

bool ZorAsyncH264ExportEncoder::finish()
{
    {
        QMutexLocker lock(&mMutex);
        mFinishRequested = true;
        mWorkReady.wakeAll();
    }
    wait();
    QMutexLocker lock(&mMutex);
    return mValid && !mFailed && !mAbortRequested;
}

void ZorAsyncH264ExportEncoder::abort()
{
    {
        QMutexLocker lock(&mMutex);
        mFinishRequested = true;
        mAbortRequested = true;
        mQueue.clear();
        mWorkReady.wakeAll();
    }
    wait();
}

void ZorAsyncH264ExportEncoder::run()
{
    std::unique_ptr<ZorVideoEncoder> encoder = mFactory(mParams);
    {
        QMutexLocker lock(&mMutex);
        mValid = encoder && encoder->isValid();
        mStarted = true;
        mStartedCondition.wakeAll();
    }
    if (!mValid) {
        qWarning() << "[ZorAsyncH264ExportEncoder::run] Failed to initialize H264 encoder";
        return;
    }
    for (;;) {
        PendingFrame frame;
        {
            QMutexLocker lock(&mMutex);
            while (mQueue.isEmpty() && !mFinishRequested)
                mWorkReady.wait(&mMutex);
            if (mAbortRequested || mQueue.isEmpty())
                break;
            frame = mQueue.dequeue();
        }
        if (!encoder->addFrame(quint64(frame.index), frame.image)) {
            qWarning() << "[ZorAsyncH264ExportEncoder::run] Failed to encode frame" << frame.index;
            QMutexLocker lock(&mMutex);
            mFailed = true;
            mFinishRequested = true;
            mQueue.clear();
            mWorkReady.wakeAll();
            break;
        }
    }
    encoder->close();
}
