#include "zorvideoencoder.h"

#include "zorffmpeg_p.h"

#include <QDebug>
#include <QThread>
#include <QDir>
#include <QFileInfo>

using namespace ZorFfmpeg;

ZorVideoEncoder::~ZorVideoEncoder() = default;

namespace {

QSize evenSize(const QSize &size)
{
    return QSize(size.width() + (size.width() & 1), size.height() + (size.height() & 1));
}

} // namespace

struct h264Encoder::Private
{
    std::unique_ptr<VideoWriter> writer = std::make_unique<VideoWriter>();
    QSize size;
    bool hardware = false;
};

h264Encoder::h264Encoder(const Params &params)
    : d(new Private)
{
    d->size = params.frameSize;
    if (params.frameSize.isEmpty() || params.outputPath.isEmpty()) {
        qWarning() << "[h264Encoder::h264Encoder] Invalid parameters";
        return;
    }
    VideoWriter::Config config;
    config.path = params.outputPath;
    config.size = params.frameSize;
    config.encodedSize = evenSize(params.frameSize);
    config.fps = qMax(1, params.fps);
    config.crf = crfForQuality(params.quality);
    config.gop = qMax(1, params.fps) * 2;
    config.fragmented = params.fragmented;
    QString error;
    d->writer = VideoWriter::openH264(config, params.hardwareAcceleration, &error);
    d->hardware = d->writer->usesHardware();
    if (!d->writer->isOpen())
        qWarning() << "[h264Encoder::h264Encoder] Failed to open encoder:" << error << safePath(params.outputPath);
}

h264Encoder::~h264Encoder()
{
    close();
}

bool h264Encoder::isValid() const { return d->writer->isOpen(); }
bool h264Encoder::isUsingHardwareAcceleration() const { return d->hardware && d->writer->isOpen(); }
QSize h264Encoder::encodedSize() const { return evenSize(d->size); }

bool h264Encoder::addFrame(quint64 index, const QImage &image)
{
    return d->writer->writeImage(image, int64_t(index));
}

void h264Encoder::close()
{
    d->writer->finish();
}

struct ffv1Encoder::Private
{
    VideoWriter writer;
};

ffv1Encoder::ffv1Encoder(const Params &params)
    : d(new Private)
{
    if (params.frameSize.isEmpty() || params.outputPath.isEmpty()) {
        qWarning() << "[ffv1Encoder::ffv1Encoder] Invalid parameters";
        return;
    }
    VideoWriter::Config config;
    config.path = params.outputPath;
    config.muxer = "matroska";
    config.codec = "ffv1";
    config.size = params.frameSize;
    config.encodedSize = params.frameSize;
    config.fps = qMax(1, params.fps);
    config.pixelFormat = AV_PIX_FMT_BGR0;
    config.gop = 1;
    // The four slices are coded on as many threads as the machine has cores.
    config.threads = qBound(1, QThread::idealThreadCount(), 4);
    QString error;
    if (!d->writer.open(config, &error))
        qWarning() << "[ffv1Encoder::ffv1Encoder] Failed to open encoder:" << error << safePath(params.outputPath);
}

ffv1Encoder::~ffv1Encoder()
{
    close();
}

bool ffv1Encoder::isValid() const { return d->writer.isOpen(); }

bool ffv1Encoder::addFrame(quint64 index, const QImage &image)
{
    return d->writer.writeImage(image, int64_t(index));
}

void ffv1Encoder::close()
{
    d->writer.finish();
}

struct pngEncoder::Private
{
    ZorImageSequenceParams params;
    int written = 0;
    bool valid = false;
};

pngEncoder::pngEncoder(const ZorImageSequenceParams &params)
    : d(new Private)
{
    d->params = params;
    const QFileInfo info(params.outputPath);
    d->valid = !params.frameSize.isEmpty() && !params.outputPath.isEmpty() && QDir().mkpath(info.absolutePath());
}

pngEncoder::~pngEncoder() = default;

QString pngEncoder::framePath(const QString &outputPath, int number)
{
    QString base = outputPath;
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    return QStringLiteral("%1_%2.png").arg(base).arg(number, 6, 10, QLatin1Char('0'));
}

bool pngEncoder::isValid() const { return d->valid; }

bool pngEncoder::addFrame(quint64, const QImage &image)
{
    if (!d->valid)
        return false;
    const QImage frame = normalisedImage(image, d->params.frameSize);
    return frame.save(framePath(d->params.outputPath, ++d->written), "PNG");
}

void pngEncoder::close() {}
