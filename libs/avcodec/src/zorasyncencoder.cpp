#include "zorasyncencoder.h"

#include "zorffmpeg_p.h"

#include <QDebug>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace ZorFfmpeg;

struct ZorAsyncEncoder::Private
{
    Params params;
    std::unique_ptr<VideoWriter> writer = std::make_unique<VideoWriter>();
    bool valid = false;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<int, QImage>> queue;
    bool busy = false;
    bool closeRequested = false;
    bool closed = false;
    bool failed = false;
    std::thread worker;

    void run();
};

void ZorAsyncEncoder::Private::run()
{
    for (;;) {
        std::pair<int, QImage> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return !queue.empty() || closeRequested; });
            if (queue.empty())
                break;
            job = std::move(queue.front());
            queue.pop_front();
            busy = true;
        }
        const bool ok = failed ? false : writer->writeImage(job.second, job.first);
        std::lock_guard<std::mutex> lock(mutex);
        busy = false;
        if (!ok && !failed) {
            failed = true;
            qWarning() << "[ZorAsyncEncoder::run] Failed to encode frame" << job.first;
        }
    }
    const bool finished = writer->finish();
    std::lock_guard<std::mutex> lock(mutex);
    if (!finished && valid)
        failed = true;
    closed = true;
}

ZorAsyncEncoder::ZorAsyncEncoder(const Params &params)
    : d(new Private)
{
    d->params = params;
    const QSize even(params.frameSize.width() + (params.frameSize.width() & 1),
        params.frameSize.height() + (params.frameSize.height() & 1));
    VideoWriter::Config config;
    config.path = params.outputPath;
    config.size = params.frameSize;
    config.encodedSize = even;
    config.fps = qMax(1, params.fps);
    config.crf = crfForQuality(params.quality);
    config.bitRateKbps = params.bitRateKbps;
    config.gop = qMax(1, params.maxKeyInterval);
    config.minKeyInterval = qMax(1, params.minKeyInterval);
    config.threads = qMax(1, params.threads);
    config.fragmented = params.fragmented;
    QString error;
    if (!params.frameSize.isEmpty() && !params.outputPath.isEmpty()) {
        d->writer = VideoWriter::openH264(config, params.hardwareAcceleration, &error);
        d->valid = d->writer->isOpen();
    }
    if (!d->valid)
        qWarning() << "[ZorAsyncEncoder::ZorAsyncEncoder] Failed to open encoder:" << error << safePath(params.outputPath);
    d->worker = std::thread([this] { d->run(); });
}

ZorAsyncEncoder::~ZorAsyncEncoder()
{
    waitForClosed();
}

int ZorAsyncEncoder::addFrame(int index, const QImage &image)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->valid || d->failed || d->closeRequested || int(d->queue.size()) >= kQueueLimit)
        return -1;
    d->queue.emplace_back(index, image);
    d->wake.notify_one();
    return int(d->queue.size());
}

bool ZorAsyncEncoder::isAllWorkersIdle() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->queue.empty() && !d->busy;
}

void ZorAsyncEncoder::requestClose()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->closeRequested = true;
    d->wake.notify_one();
}

bool ZorAsyncEncoder::isClosed() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->closed;
}

void ZorAsyncEncoder::waitForClosed()
{
    requestClose();
    if (d->worker.joinable())
        d->worker.join();
}

bool ZorAsyncEncoder::isValid() const { return d->valid; }

bool ZorAsyncEncoder::hasFailed() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->failed;
}
