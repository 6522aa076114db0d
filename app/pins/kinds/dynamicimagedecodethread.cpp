#include "dynamicimagedecodethread.h"

#include "zorapngdecoder.h"
#include "zorffmpeglibraries.h"
#include "zorimagedecode.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

#include <webp/decode.h>
#include <webp/demux.h>

// libwebp is loaded with the first WebP played (cmake/ZorLazyLink.cmake).
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(webp);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(webpdemux);
}

namespace {

// The RIFF header and the VP8X chunk that holds the canvas size.
constexpr qint64 kHeaderBytes = 64;

} // namespace

struct AnimatedWebpDecoder::Private
{
    QByteArray bytes;
    WebPAnimDecoder *decoder = nullptr;
    WebPAnimInfo info{};
    QString lastError;
    bool overBudget = false;
    int frameIndex = 0;
    int previousTimestamp = 0;
};

AnimatedWebpDecoder::AnimatedWebpDecoder(const QString &path)
    : d(std::make_unique<Private>())
{
    d->lastError = ZorMissingLibrary::missingMessage(
        {&ZOR_LAZY_LIBRARY(webp), &ZOR_LAZY_LIBRARY(webpdemux)},
        QCoreApplication::translate("AnimatedWebpDecoder", "Playing an animated WebP"), QStringLiteral("libwebp"));
    if (!d->lastError.isEmpty()) {
        ZorMissingLibrary::tell(d->lastError);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d->lastError = file.errorString();
        return;
    }
    // The canvas from the header first: each frame is a whole canvas, and a
    // hostile file of a few bytes may name one of 16383 x 16383 (1 GiB).
    d->bytes = file.read(kHeaderBytes);
    if (d->bytes.isEmpty()) {
        d->lastError = QStringLiteral("The WebP file is empty");
        return;
    }
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(d->bytes.constData()), size_t(d->bytes.size()), &features)
            == VP8_STATUS_OK
        && qint64(features.width) * features.height > kZorMaxDecodedPixels) {
        d->lastError = QStringLiteral("The WebP canvas is too large (%1 x %2)").arg(features.width).arg(features.height);
        d->bytes.clear();
        return;
    }
    d->bytes += file.readAll();
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        d->lastError = QStringLiteral("Failed to initialize WebP decoder options");
        return;
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 1;
    WebPData data;
    data.bytes = reinterpret_cast<const uint8_t *>(d->bytes.constData());
    data.size = size_t(d->bytes.size());
    d->decoder = WebPAnimDecoderNew(&data, &options);
    if (!d->decoder || !WebPAnimDecoderGetInfo(d->decoder, &d->info)) {
        d->info = WebPAnimInfo{};
        d->lastError = QStringLiteral("Failed to initialize animated WebP decoder");
    } else if (!zorAnimationWithinBudget(d->info.canvas_width, d->info.canvas_height, d->info.frame_count)) {
        d->lastError = QStringLiteral("The WebP animation is over the memory budget (%1 x %2, %3 frames)")
                           .arg(d->info.canvas_width)
                           .arg(d->info.canvas_height)
                           .arg(d->info.frame_count);
        d->info = WebPAnimInfo{};
        d->overBudget = true;
    }
}

AnimatedWebpDecoder::~AnimatedWebpDecoder()
{
    if (d->decoder)
        WebPAnimDecoderDelete(d->decoder);
}

bool AnimatedWebpDecoder::isValid() const
{
    return d->decoder && d->info.frame_count != 0;
}

bool AnimatedWebpDecoder::isOverBudget() const
{
    return d->overBudget;
}

int AnimatedWebpDecoder::frameCount() const
{
    return int(d->info.frame_count);
}

int AnimatedWebpDecoder::loopCount() const
{
    return int(d->info.loop_count) - 1;
}

QString AnimatedWebpDecoder::lastError() const
{
    return d->lastError;
}

bool AnimatedWebpDecoder::readNextFrame(QImage *image, int *delayMs, int *frameIndex)
{
    if (!image || !delayMs || !frameIndex || !d->decoder || d->info.frame_count == 0)
        return false;
    uint8_t *canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(d->decoder, &canvas, &timestamp)) {
        d->lastError = QStringLiteral("Failed to decode animated WebP frame");
        return false;
    }
    const int width = int(d->info.canvas_width);
    const int height = int(d->info.canvas_height);
    *image = QImage(canvas, width, height, 4 * width, QImage::Format_RGBA8888).copy();
    *delayMs = std::max(1, timestamp - d->previousTimestamp);
    *frameIndex = d->frameIndex;
    d->previousTimestamp = timestamp;
    ++d->frameIndex;
    return !image->isNull();
}

void AnimatedWebpDecoder::reset()
{
    if (!d->decoder)
        return;
    WebPAnimDecoderReset(d->decoder);
    d->frameIndex = 0;
    d->previousTimestamp = 0;
}

DynamicImageDecodeThread::DynamicImageDecodeThread(const QString &path, int startFrame, int totalFrames,
                                                   int generation, QObject *parent)
    : QThread(parent)
    , m_path(path)
    , m_startFrame(startFrame)
    , m_totalFrames(totalFrames)
    , m_generation(generation)
{
}

DynamicImageDecodeThread::~DynamicImageDecodeThread()
{
    stop();
}

void DynamicImageDecodeThread::stop()
{
    if (!isRunning())
        return;
    requestInterruption();
    m_frameSlots.release(kFrameSlots);
    wait();
}

void DynamicImageDecodeThread::releaseFrameSlot()
{
    m_frameSlots.release();
}

bool DynamicImageDecodeThread::takeFrameSlot()
{
    m_frameSlots.acquire();
    return !isInterruptionRequested();
}

AnimatedKind animatedKindOf(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("webp"), Qt::CaseInsensitive) == 0)
        return AnimatedKind::Webp;
    // Qt 5 reads only the still first frame of an animated PNG: without
    // FFmpeg, that frame is what the pin shows.
    if (ZorApngDecoder::isApng(path) && ZorFfmpegLibraries::load())
        return AnimatedKind::Apng;
    return AnimatedKind::ImageReader;
}

bool animationWithinBudget(const QString &path, QString *why)
{
    switch (animatedKindOf(path)) {
    case AnimatedKind::Webp: {
        const AnimatedWebpDecoder decoder(path);
        if (!decoder.isOverBudget())
            return true;
        if (why)
            *why = decoder.lastError();
        return false;
    }
    case AnimatedKind::Apng:
        if (ZorApngDecoder::withinMemoryBudget(path))
            return true;
        if (why)
            *why = QStringLiteral("The animated PNG is over the memory budget");
        return false;
    case AnimatedKind::ImageReader:
        break;
    }
    return ZorGifWithinAnimationBudget(path, why);
}

void DynamicImageDecodeThread::run()
{
    switch (animatedKindOf(m_path)) {
    case AnimatedKind::Webp:
        decodeFramewise<AnimatedWebpDecoder>();
        break;
    case AnimatedKind::Apng:
        decodeFramewise<ZorApngDecoder>();
        break;
    default:
        decodeWithImageReader();
        break;
    }
}

void DynamicImageDecodeThread::decodeWithImageReader()
{
    int index = m_startFrame;
    int completedLoops = 0;
    if (isInterruptionRequested())
        return;
    QString overBudget;
    if (!ZorGifWithinAnimationBudget(m_path, &overBudget)) {
        emit sigDecodingFailed(m_generation, overBudget);
        return;
    }
    for (;;) {
        QImageReader reader(m_path);
        const int loops = reader.loopCount();
        if (index > 0 && !reader.jumpToImage(index)) {
            reader.setFileName(m_path);
            for (int skipped = 0; skipped < index; ++skipped) {
                if (reader.read().isNull()) {
                    emit sigDecodingFailed(m_generation, reader.errorString());
                    return;
                }
            }
        }
        while (!isInterruptionRequested() && index < m_totalFrames) {
            if (!takeFrameSlot())
                return;
            const QImage image = reader.read();
            if (image.isNull()) {
                m_frameSlots.release();
                emit sigDecodingFailed(m_generation, reader.errorString());
                return;
            }
            emit sigFrameDecoded(m_generation, image, std::max(1, reader.nextImageDelay()), index);
            ++index;
        }
        if (isInterruptionRequested())
            return;
        if (loops >= 0 && completedLoops >= loops) {
            emit sigDecodingFinished(m_generation);
            return;
        }
        ++completedLoops;
        index = 0;
    }
}

template <typename Decoder> void DynamicImageDecodeThread::decodeFramewise()
{
    Decoder decoder(m_path);
    if (!decoder.isValid()) {
        emit sigDecodingFailed(m_generation, decoder.lastError());
        return;
    }
    int index = m_startFrame;
    int completedLoops = 0;
    for (;;) {
        if (isInterruptionRequested())
            return;
        QImage image;
        int delay = 0;
        int frame = 0;
        for (int skipped = 0; skipped < index; ++skipped) {
            if (!decoder.readNextFrame(&image, &delay, &frame)) {
                emit sigDecodingFailed(m_generation, decoder.lastError());
                return;
            }
        }
        while (!isInterruptionRequested() && index < m_totalFrames) {
            if (!takeFrameSlot())
                return;
            if (!decoder.readNextFrame(&image, &delay, &frame)) {
                m_frameSlots.release();
                emit sigDecodingFailed(m_generation, decoder.lastError());
                return;
            }
            emit sigFrameDecoded(m_generation, image, delay, frame);
            ++index;
        }
        if (isInterruptionRequested())
            return;
        if (decoder.loopCount() >= 0 && completedLoops >= decoder.loopCount()) {
            emit sigDecodingFinished(m_generation);
            return;
        }
        decoder.reset();
        ++completedLoops;
        index = 0;
    }
}
