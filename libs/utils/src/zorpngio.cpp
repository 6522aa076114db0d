#include "zorpngio.h"

#include "zorfastpng.h"
#include "zorfastpng_p.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QDebug>

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

void detectCpuFeaturesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { FastPngDetectCpuFeatures(); });
}

int dotsPerMetreForRatio(qreal ratio) { return qRound(kZorBaseDotsPerMetre * ratio); }

// Largest image the loader accepts: the longest long screenshot fits, and a
// small file claiming more is refused before any decoder allocates.
constexpr quint64 kMaxLoadPixels = quint64(1) << 28;

// Width and height from a PNG's header; 0x0 when the bytes do not start so.
QSize headerSize(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(data.constData());
    if (data.size() < 24 || std::memcmp(p, FastPngDetail::kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return QSize(0, 0);
    return QSize(int(std::min<std::uint32_t>(FastPngDetail::readBE32(p + 16), INT_MAX)),
                 int(std::min<std::uint32_t>(FastPngDetail::readBE32(p + 20), INT_MAX)));
}

} // namespace

namespace QFPngDetail {

int resolutionForSave(int dotsPerMeterX, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0)
        return dotsPerMetreForRatio(devicePixelRatio);
    return qMax(0, dotsPerMeterX);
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
    const QSize claimed = headerSize(data);
    if (quint64(claimed.width()) * quint64(claimed.height()) > kMaxLoadPixels) {
        qWarning() << "[QFPng::QFPngLoadImage] Image too large:" << claimed;
        return QImage();
    }
    try {
        std::vector<std::uint8_t> pixels;
        std::uint32_t width = 0, height = 0, decodedChannels = 0;
        if (data.isEmpty()
            || FastPngDecode(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()),
                             pixels, &width, &height, &decodedChannels, channels)
                != FastPngResult::Ok)
            return QImage();
        QImage image(int(width), int(height),
                     decodedChannels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        if (image.isNull()) {
            qWarning() << "[QFPng::QFPngLoadImage] Cannot allocate decoded image";
            return QImage();
        }
        const std::size_t rowBytes = std::size_t(width) * decodedChannels;
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(image.scanLine(int(y)), pixels.data() + y * rowBytes, rowBytes);
        return image;
    } catch (const std::bad_alloc &) {
        qWarning() << "[QFPng::QFPngLoadImage] Cannot allocate decoded image";
        return QImage();
    }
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
    // A screen grab (RGB32) is converted row by row inside the encoder; other
    // images are converted whole, and shared as they are when the format
    // already fits. Nothing below may write to them: even a metadata setter
    // would copy every pixel.
    const bool rgb32 = image.format() == QImage::Format_RGB32;
    const QImage converted =
        rgb32 ? image : image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (converted.isNull()) {
        qWarning() << "[QFPng::QFPngSaveTo] Insufficient memory while encoding image" << "size:" << image.size()
                   << "channels:" << channels;
        return false;
    }
    std::vector<std::uint8_t> png;
    try {
        if (!FastPngEncode(converted.constBits(), std::uint32_t(converted.width()), std::uint32_t(converted.height()),
                           channels, std::size_t(converted.bytesPerLine()), png,
                           rgb32 ? std::uint32_t(FastPngSourceRgb32) : 0u)) {
            qWarning() << "[QFPng::QFPngSaveTo] Failed to encode image" << "size:" << converted.size()
                       << "channels:" << channels;
            return false;
        }
        const int resolution = ZorOutputDotsPerMetre(image);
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
    ZorSaveFile file(path);
    if (!ZorOpenSaveFile(file))
        return false;
    if (!QFPngSaveTo(image, &file)) {
        file.cancelWriting();
        return false;
    }
    return ZorCommitSaveFile(file);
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

int ZorOutputDotsPerMetre(const QImage &image)
{
    return QFPngDetail::resolutionForSave(image.dotsPerMeterX(), image.devicePixelRatio());
}

void QFApplyHiDpiSaveMetadata(QImage &target, const QImage &source, bool scale)
{
    target.setDevicePixelRatio(source.devicePixelRatio());
    const int dots = scale ? ZorOutputDotsPerMetre(source) : 0;
    // Qt copies a shared picture on every dots-per-metre call, even one that
    // changes nothing: a whole 4K frame before each JPEG or BMP encoding.
    const int x = dots > 0 ? dots : source.dotsPerMeterX();
    const int y = dots > 0 ? dots : source.dotsPerMeterY();
    if (target.dotsPerMeterX() != x)
        target.setDotsPerMeterX(x);
    if (target.dotsPerMeterY() != y)
        target.setDotsPerMeterY(y);
}
