#include "zorpngio.h"

#include "zorfastpng.h"
#include "zorfastpng_p.h"

#include <QBuffer>
#include <QDebug>
#include <QSaveFile>

#include <mutex>
#include <new>
#include <stdexcept>

namespace {

void detectCpuFeaturesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { FastPngDetectCpuFeatures(); });
}

int dotsPerMetreForRatio(qreal ratio) { return qRound(qRound(ratio * 72.0) / 0.0254); }

} // namespace

namespace QFPngDetail {

int resolutionForSave(int dotsPerMeterX, qreal devicePixelRatio)
{
    if (dotsPerMeterX > 0)
        return dotsPerMeterX;
    if (devicePixelRatio > 1.0)
        return dotsPerMetreForRatio(devicePixelRatio);
    return 0;
}

bool insertResolutionChunk(std::vector<std::uint8_t> &png, quint32 pixelsPerMetre)
{
    using FastPngDetail::readBE32;
    using FastPngDetail::writeBE32;
    // Walk whole chunks: the bytes "IDAT" may also stand inside a CRC or data.
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const std::uint64_t length = readBE32(png.data() + pos);
        if (length + 12 > png.size() - pos)
            return false;
        if (std::memcmp(png.data() + pos + 4, "IDAT", 4) == 0) {
            std::uint8_t chunk[21] = {0, 0, 0, 9, 'p', 'H', 'Y', 's'};
            writeBE32(chunk + 8, pixelsPerMetre);
            writeBE32(chunk + 12, pixelsPerMetre);
            chunk[16] = 1; // metre
            writeBE32(chunk + 17, FastPngCrc32(chunk + 4, 13, 0));
            png.insert(png.begin() + std::ptrdiff_t(pos), chunk, chunk + 21);
            return true;
        }
        pos += std::size_t(length) + 12;
    }
    return false;
}

} // namespace QFPngDetail

QImage QFPngLoadImage(QByteArray data, unsigned int channels)
{
    detectCpuFeaturesOnce();
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0, decodedChannels = 0;
    if (data.isEmpty()
        || FastPngDecode(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()), pixels,
                         &width, &height, &decodedChannels, channels)
            != FastPngResult::Ok)
        return QImage();
    QImage image(int(width), int(height), decodedChannels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) {
        qWarning() << "[QFPng::QFPngLoadImage] Cannot allocate decoded image";
        return QImage();
    }
    const std::size_t rowBytes = std::size_t(width) * decodedChannels;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(image.scanLine(int(y)), pixels.data() + y * rowBytes, rowBytes);
    return image;
}

QPixmap QFPngLoadPixmap(QByteArray data, unsigned int channels)
{
    // The rvalue overload converts in place.
    return QPixmap::fromImage(QFPngLoadImage(std::move(data), channels));
}

bool QFPngSaveTo(const QImage &image, QIODevice *device)
{
    if (!device || image.isNull()) {
        qWarning() << "[QFPng::QFPngSaveTo] Invalid image or output device";
        return false;
    }
    detectCpuFeaturesOnce();
    const bool alpha = image.hasAlphaChannel();
    const unsigned channels = alpha ? 4 : 3;
    QImage converted = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (converted.isNull()) {
        qWarning() << "[QFPng::QFPngSaveTo] Insufficient memory while encoding image" << "size:" << image.size()
                   << "channels:" << channels;
        return false;
    }
    QFApplyHiDpiSaveMetadata(converted, image, true);
    std::vector<std::uint8_t> png;
    try {
        if (!FastPngEncode(converted.constBits(), std::uint32_t(converted.width()), std::uint32_t(converted.height()),
                           channels, std::size_t(converted.bytesPerLine()), png)) {
            qWarning() << "[QFPng::QFPngSaveTo] Failed to encode image" << "size:" << converted.size()
                       << "channels:" << channels;
            return false;
        }
        const int resolution =
            QFPngDetail::resolutionForSave(converted.dotsPerMeterX(), converted.devicePixelRatio());
        if (resolution > 0 && png.size() >= 13)
            QFPngDetail::insertResolutionChunk(png, quint32(resolution));
    } catch (const std::bad_alloc &) {
        qWarning() << "[QFPng::QFPngSaveTo] Insufficient memory while encoding image" << "size:" << converted.size()
                   << "channels:" << channels;
        return false;
    } catch (const std::length_error &e) {
        qWarning() << "[QFPng::QFPngSaveTo] Invalid encoded buffer size:" << e.what()
                   << "imageSize:" << converted.size() << "channels:" << channels;
        return false;
    }
    const qint64 written = device->write(reinterpret_cast<const char *>(png.data()), qint64(png.size()));
    if (written != qint64(png.size())) {
        qWarning() << "[QFPng::QFPngSaveTo] Failed to write encoded image" << "written:" << written
                   << "expected:" << png.size();
        return false;
    }
    return true;
}

bool QFPngSaveTo(const QPixmap &pixmap, QIODevice *device) { return QFPngSaveTo(pixmap.toImage(), device); }

bool QFPngSaveTo(const QImage &image, QString path)
{
    // Written aside and renamed on success: a failed save keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!QFPngSaveTo(image, &file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool QFPngSaveTo(const QPixmap &pixmap, QString path) { return QFPngSaveTo(pixmap.toImage(), std::move(path)); }

QByteArray QFPngSave(const QPixmap &pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool saved = QFPngSaveTo(pixmap.toImage(), &buffer);
    buffer.close();
    return saved ? bytes : QByteArray();
}

void QFApplyHiDpiSaveMetadata(QImage &target, const QImage &source, bool scale)
{
    target.setDevicePixelRatio(source.devicePixelRatio());
    target.setDotsPerMeterX(source.dotsPerMeterX());
    target.setDotsPerMeterY(source.dotsPerMeterY());
    const qreal ratio = target.devicePixelRatio();
    if (!scale || ratio <= 1.0)
        return;
    if (target.dotsPerMeterX() > 0 && target.dotsPerMeterY() > 0) {
        target.setDotsPerMeterX(qRound(target.dotsPerMeterX() * ratio));
        target.setDotsPerMeterY(qRound(target.dotsPerMeterY() * ratio));
    } else {
        target.setDotsPerMeterX(dotsPerMetreForRatio(ratio));
        target.setDotsPerMeterY(dotsPerMetreForRatio(ratio));
    }
}
