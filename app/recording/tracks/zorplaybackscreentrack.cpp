#include "zorplaybackscreentrack.h"

#include "zorlogsanitizer.h"
#include "zorrecordfolder.h"
#include "zorvideodecoder.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>

struct ZorPlaybackScreenTrackPrivate
{
    std::unique_ptr<ZorVideoDecoder> decoder;
    QString videoPath;
    QPixmap pixmap;
    QImage image;
    int currentLogicFrame = -1;
    int lastDecodedFrame = -1;
    int decodedFrameCount = 0;
    double devicePixelRatio = 1.0;
    bool hasPicture = false;
    bool preferHardwareDecoding = false;
    bool useImageFrames = false;
    bool frameIndexesLoaded = false;
    QVector<int> frameIndexes;
    QString trackDir;
    int decodeCount = 0;

    bool createDecoder();
    bool createH264Decoder();
    bool loadFrameIndexes();
    void closeDecoder();
    void keepPicture(const QImage &picture, int index);
};

bool ZorPlaybackScreenTrackPrivate::loadFrameIndexes()
{
    const QString path = trackDir + ZorRecordFolder::kFrameIndexesFile;
    if (!QFileInfo::exists(path)) {
        qWarning().noquote() << "Frame indexes file not found:" << ZorLogSanitizer::SafePathForLog(path);
        return false;
    }
    // The recorder's own reader: it also takes a map cut off with its recording.
    QString error;
    QVector<int> read;
    if (!ZorFrameIndexes::read(path, &read, &error)) {
        qCritical().noquote() << "Invalid frame indexes file:" << error;
        return false;
    }
    frameIndexes = read;
    return true;
}

void ZorPlaybackScreenTrackPrivate::closeDecoder()
{
    if (decoder)
        decoder->close();
    decoder.reset();
}

bool ZorPlaybackScreenTrackPrivate::createDecoder()
{
    if (videoPath.endsWith(QLatin1String(".mkv"), Qt::CaseInsensitive) && ffv1Decoder::isSupported()) {
        decoder = std::make_unique<ffv1Decoder>(videoPath);
        if (decoder->isValid())
            return true;
        qWarning() << "[ZorPlaybackScreenTrackPrivate::createDecoder] FFV1 decoder unavailable; falling back to H264";
        closeDecoder();
    }
    if (h264Decoder::isSupported())
        return createH264Decoder();
    qWarning() << "[ZorPlaybackScreenTrackPrivate::createDecoder] H264 decoder is not supported";
    return false;
}

bool ZorPlaybackScreenTrackPrivate::createH264Decoder()
{
    const H264DecodeParams params = h264Decoder::PreferH264DecodeParams(preferHardwareDecoding);
    decoder = std::make_unique<h264Decoder>(videoPath, params);
    if (decoder->isValid())
        return true;
    closeDecoder();
    const H264DecodeParams software;
    if (params.decoderName == software.decoderName && params.hwDevice.isEmpty())
        return false;
    qWarning() << "[ZorPlaybackScreenTrackPrivate::createH264Decoder] Preferred decoder unavailable; falling back to "
                  "software";
    decoder = std::make_unique<h264Decoder>(videoPath, software);
    return decoder->isValid();
}

void ZorPlaybackScreenTrackPrivate::keepPicture(const QImage &picture, int index)
{
    if (useImageFrames) {
        image = picture;
        image.setDevicePixelRatio(devicePixelRatio);
    } else {
        pixmap = QPixmap::fromImage(picture);
        pixmap.setDevicePixelRatio(devicePixelRatio);
    }
    hasPicture = true;
    lastDecodedFrame = index;
}

ZorPlaybackScreenTrack::ZorPlaybackScreenTrack(const QString &trackDir, bool preferHardwareDecoding,
                                               double devicePixelRatio)
    : ZorPlaybackTrack(QStringLiteral("ScreenTrack"), trackDir)
    , d(std::make_unique<ZorPlaybackScreenTrackPrivate>())
{
    d->trackDir = trackDir;
    d->preferHardwareDecoding = preferHardwareDecoding;
    d->devicePixelRatio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    d->frameIndexesLoaded = d->loadFrameIndexes();
    if (!d->frameIndexesLoaded)
        qWarning() << "Failed to load frame indexes, will try to create default mapping";

    const QString mkv = trackDir + ZorRecordFolder::kScreenMkv;
    const QString recovered = trackDir + ZorRecordFolder::kScreenRecoveredMp4;
    const QString mp4 = trackDir + ZorRecordFolder::kScreenMp4;
    if (QFileInfo::exists(mkv)) {
        d->videoPath = mkv;
    } else if (QFileInfo::exists(recovered)) {
        d->videoPath = recovered;
    } else if (QFileInfo::exists(mp4)) {
        d->videoPath = mp4;
    } else {
        setErrorString(QStringLiteral("Video file not found. Searched for: %1 and %2")
                           .arg(ZorLogSanitizer::SafePathForLog(mkv), ZorLogSanitizer::SafePathForLog(mp4)));
        qCritical().noquote() << errorString();
        return;
    }

    bool created = d->createDecoder();
    if (!created && d->videoPath == recovered && QFileInfo::exists(mp4)) {
        d->closeDecoder();
        qWarning() << "[ZorPlaybackScreenTrack::ZorPlaybackScreenTrack] Recovered video is invalid; using original video";
        d->videoPath = mp4;
        created = d->createDecoder();
    }
    if (!created) {
        setErrorString(QStringLiteral("Failed to create video decoder"));
        qCritical().noquote() << errorString();
        d->closeDecoder();
        return;
    }

    d->decodedFrameCount = d->decoder->getFrameCount();
    if (d->decodedFrameCount < 1) {
        setErrorString(QStringLiteral("Invalid frame count from decoder: ") + QString::number(d->decodedFrameCount));
        qCritical().noquote() << errorString();
        d->closeDecoder();
        return;
    }
    if (d->frameIndexes.isEmpty()) {
        qWarning() << "Creating default 1:1 frame mapping for" << d->decodedFrameCount << "frames";
        d->frameIndexes.resize(d->decodedFrameCount);
        for (int i = 0; i < d->decodedFrameCount; ++i)
            d->frameIndexes[i] = i;
    }
}

ZorPlaybackScreenTrack::~ZorPlaybackScreenTrack()
{
    releaseResources();
}

void ZorPlaybackScreenTrack::setCurrentFrame(int logicFrame)
{
    if (!d->decoder || !d->decoder->isValid()) {
        d->hasPicture = false;
        return;
    }
    int mapped = logicFrame;
    if (d->frameIndexes.isEmpty()) {
        qWarning() << "Frame indexes not loaded, using direct mapping";
    } else if (logicFrame < 0) {
        logicFrame = 0;
        mapped = d->frameIndexes.first();
    } else if (logicFrame >= d->frameIndexes.size()) {
        logicFrame = d->frameIndexes.size() - 1;
        mapped = d->frameIndexes.last();
    } else {
        mapped = d->frameIndexes.at(logicFrame);
    }
    d->currentLogicFrame = logicFrame;
    const int index = qBound(0, mapped, d->decodedFrameCount - 1);
    if (index == d->lastDecodedFrame && d->hasPicture)
        return;

    ++d->decodeCount;
    QImage picture = d->decoder->decodeFrame(index);
    if (picture.isNull()) {
        qWarning() << "Failed to decode frame" << index << "for logic frame" << logicFrame
                   << ", attempting decoder reinit";
        if (reinitializeDecoder())
            picture = d->decoder->decodeFrame(index);
    }
    if (picture.isNull()) {
        qCritical() << "Complete failure to decode frame" << index << "- decoder status:"
                    << (d->decoder ? "valid" : "invalid") << "- keeping previous frame";
        return;
    }
    d->keepPicture(picture, index);
}

void ZorPlaybackScreenTrack::paint(QPainter *painter)
{
    if (!painter)
        return;
    if (d->useImageFrames && d->hasPicture && !d->image.isNull()) {
        painter->drawImage(0, 0, d->image);
        return;
    }
    if (d->pixmap.devicePixelRatio() != 1.0)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (d->pixmap.isNull()) {
        const QPaintDevice *device = painter->device();
        painter->fillRect(QRect(0, 0, device ? device->width() : 0, device ? device->height() : 0), Qt::black);
        return;
    }
    painter->drawPixmap(0, 0, d->pixmap);
}

int ZorPlaybackScreenTrack::nextFrame() const
{
    return d->currentLogicFrame < d->decodedFrameCount - 1 ? d->currentLogicFrame + 1 : -1;
}

int ZorPlaybackScreenTrack::logicFrameCount() const
{
    return d->frameIndexes.size();
}

int ZorPlaybackScreenTrack::decodedFrameCount() const
{
    return d->decodedFrameCount;
}

QVector<int> ZorPlaybackScreenTrack::frameIndexes() const
{
    return d->frameIndexes;
}

void ZorPlaybackScreenTrack::ensureLogicalFrameCount(int count)
{
    if (count <= 0 || d->frameIndexes.size() >= count || d->decodedFrameCount <= 0)
        return;
    if (d->frameIndexesLoaded) {
        int last = d->frameIndexes.isEmpty() ? -1 : qMin(d->frameIndexes.last(), d->decodedFrameCount - 1);
        if (last < 0)
            last = -1;
        const qint64 n = count - d->frameIndexes.size();
        const qint64 span = d->decodedFrameCount - 1 - last;
        for (qint64 k = 1; k <= n; ++k)
            d->frameIndexes.append(int(last + (k * span) / n));
        return;
    }
    d->frameIndexes.clear();
    d->frameIndexes.resize(count);
    if (count == 1) {
        d->frameIndexes[0] = 0;
        return;
    }
    for (qint64 i = 0; i < count; ++i)
        d->frameIndexes[int(i)] = int(i * (d->decodedFrameCount - 1) / (count - 1));
}

void ZorPlaybackScreenTrack::setUseImageFrames(bool on)
{
    d->useImageFrames = on;
    if (!on)
        d->image = QImage();
}

bool ZorPlaybackScreenTrack::reinitializeDecoder()
{
    d->closeDecoder();
    if (d->createDecoder()) {
        d->hasPicture = false;
        d->currentLogicFrame = -1;
        d->lastDecodedFrame = -1;
        return true;
    }
    setErrorString(QStringLiteral("Failed to reinitialize video decoder"));
    qCritical().noquote() << errorString();
    d->closeDecoder();
    return false;
}

void ZorPlaybackScreenTrack::releaseResources()
{
    d->pixmap = QPixmap();
    d->image = QImage();
    d->hasPicture = false;
    d->frameIndexes.clear();
    d->frameIndexes.squeeze();
    d->closeDecoder();
    d->currentLogicFrame = -1;
    d->lastDecodedFrame = -1;
    d->decodedFrameCount = 0;
}

QString ZorPlaybackScreenTrack::videoPath() const
{
    return d->videoPath;
}

int ZorPlaybackScreenTrack::decodeCount() const
{
    return d->decodeCount;
}
