#include "avifimagehandler.h"

#include <QDebug>
#include <QImage>
#include <QIODevice>
#include <QVariant>

#include <avif/avif.h>

#include <memory>

namespace {

quint64 bigEndian(const QByteArray &bytes, int at, int length)
{
    quint64 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

bool isAvifBrand(const QByteArray &bytes, int at)
{
    const QByteArray brand = bytes.mid(at, 4);
    return brand == "avif" || brand == "avis";
}

struct DecoderDeleter
{
    void operator()(avifDecoder *decoder) const { avifDecoderDestroy(decoder); }
};
struct EncoderDeleter
{
    void operator()(avifEncoder *encoder) const { avifEncoderDestroy(encoder); }
};
struct ImageDeleter
{
    void operator()(avifImage *image) const { avifImageDestroy(image); }
};

} // namespace

bool AvifImageHandler::CanRead(QIODevice *device)
{
    if (!device) {
        qWarning() << "[AvifImageHandler::CanRead] Device is null";
        return false;
    }
    QByteArray head = device->peek(32);
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return false;
    quint64 size = bigEndian(head, 0, 4);
    int brandAt = 8;
    if (size == 1) {
        if (head.size() < 24)
            return false;
        size = bigEndian(head, 8, 8);
        brandAt = 16;
    }
    if (size >= 1 && size <= 4096) {
        head = device->peek(int(size));
        if (head.size() < int(size) || head.size() < 16)
            return false;
    }
    if (size != 0 && size > quint64(head.size()))
        return false;
    if (head.size() < brandAt + 8)
        return false;
    if (isAvifBrand(head, brandAt))
        return true;
    const int end = size == 0 ? head.size() : int(size);
    for (int at = brandAt + 8; at + 4 <= end; at += 4)
        if (isAvifBrand(head, at))
            return true;
    return false;
}

bool AvifImageHandler::IsLosslessQuality(int quality)
{
    return quality >= 100;
}

int AvifImageHandler::MaxQuantizerForQuality(int quality)
{
    return 63 - quality * 63 / 100;
}

bool AvifImageHandler::canRead() const
{
    if (!device() || !CanRead(device()))
        return false;
    setFormat("avif");
    return true;
}

bool AvifImageHandler::read(QImage *image)
{
    if (!device()) {
        qWarning() << "[AvifImageHandler::read] Device is null";
        return false;
    }
    const QByteArray bytes = device()->readAll();
    if (bytes.isEmpty()) {
        qWarning() << "[AvifImageHandler::read] No data to read";
        return false;
    }
    std::unique_ptr<avifDecoder, DecoderDeleter> decoder(avifDecoderCreate());
    if (!decoder) {
        qWarning() << "[AvifImageHandler::read] Failed to create AVIF decoder";
        return false;
    }
    avifResult result = avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t *>(bytes.constData()),
                                               size_t(bytes.size()));
    if (result != AVIF_RESULT_OK) {
        qWarning() << "[AvifImageHandler::read] Failed to set IO memory:" << avifResultToString(result);
        return false;
    }
    if ((result = avifDecoderParse(decoder.get())) != AVIF_RESULT_OK) {
        qWarning() << "[AvifImageHandler::read] Failed to parse AVIF:" << avifResultToString(result);
        return false;
    }
    if ((result = avifDecoderNextImage(decoder.get())) != AVIF_RESULT_OK) {
        qWarning() << "[AvifImageHandler::read] Failed to decode image:" << avifResultToString(result);
        return false;
    }
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoder->image);
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    avifRGBImageAllocatePixels(&rgb);
    if (!rgb.pixels) {
        qWarning() << "[AvifImageHandler::read] Failed to allocate RGB buffer:" << avifResultToString(AVIF_RESULT_OUT_OF_MEMORY);
        return false;
    }
    if ((result = avifImageYUVToRGB(decoder->image, &rgb)) != AVIF_RESULT_OK) {
        qWarning() << "[AvifImageHandler::read] Failed to convert to RGB:" << avifResultToString(result);
        avifRGBImageFreePixels(&rgb);
        return false;
    }
    QImage out(int(rgb.width), int(rgb.height), QImage::Format_RGBA8888);
    if (out.isNull()) {
        avifRGBImageFreePixels(&rgb);
        return false;
    }
    for (uint32_t y = 0; y < rgb.height; ++y)
        memcpy(out.scanLine(int(y)), rgb.pixels + size_t(y) * rgb.rowBytes, size_t(rgb.width) * 4);
    avifRGBImageFreePixels(&rgb);
    *image = out;
    return true;
}

bool AvifImageHandler::write(const QImage &image)
{
    if (!device()) {
        qWarning() << "[AvifImageHandler::write] Device is null";
        return false;
    }
    if (!avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE)) {
        qWarning() << "[AvifImageHandler::write] No AVIF encoder available! libavif was built without AV1 encoders.";
        qWarning() << "[AvifImageHandler::write] Please rebuild libavif with aom/rav1e/svt-av1 encoder support.";
        return false;
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::unique_ptr<avifImage, ImageDeleter> avif(
        avifImageCreate(uint32_t(rgba.width()), uint32_t(rgba.height()), 8, AVIF_PIXEL_FORMAT_YUV444));
    if (!avif) {
        qWarning() << "[AvifImageHandler::write] Failed to create AVIF image";
        return false;
    }
    // Lossless: the RGB values themselves as full-range planes (no colour
    // transform to round), each coded without quantization.
    const bool lossless = IsLosslessQuality(m_quality);
    if (lossless) {
        avif->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
        avif->yuvRange = AVIF_RANGE_FULL;
    }
    const QByteArray exif = QByteArray::fromBase64(image.text(QStringLiteral("Zorbel.OutputExif")).toLatin1());
    if (!exif.isEmpty())
        avifImageSetMetadataExif(avif.get(), reinterpret_cast<const uint8_t *>(exif.constData()), size_t(exif.size()));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, avif.get());
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.pixels = const_cast<uint8_t *>(rgba.constBits());
    rgb.rowBytes = uint32_t(rgba.bytesPerLine());
    avifResult result = avifImageRGBToYUV(avif.get(), &rgb);
    if (result != AVIF_RESULT_OK) {
        qWarning() << "[AvifImageHandler::write] Failed to convert RGB to YUV:" << avifResultToString(result);
        return false;
    }
    std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder) {
        qWarning() << "[AvifImageHandler::write] Failed to create AVIF encoder";
        return false;
    }
    encoder->maxThreads = 4;
    encoder->speed = m_speed;
    encoder->minQuantizer = 0;
    encoder->maxQuantizer = MaxQuantizerForQuality(m_quality);
    if (lossless) {
        encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
        encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    }
    avifRWData output = AVIF_DATA_EMPTY;
    result = avifEncoderWrite(encoder.get(), avif.get(), &output);
    if (result != AVIF_RESULT_OK) {
        qWarning() << "[AvifImageHandler::write] Failed to encode AVIF:" << avifResultToString(result);
        avifRWDataFree(&output);
        return false;
    }
    const qint64 written = device()->write(reinterpret_cast<const char *>(output.data), qint64(output.size));
    const bool ok = written == qint64(output.size);
    avifRWDataFree(&output);
    return ok;
}

QVariant AvifImageHandler::option(ImageOption option) const
{
    return option == Quality ? QVariant(m_quality) : QVariant();
}

void AvifImageHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option != Quality)
        return;
    bool ok = false;
    const int quality = value.toInt(&ok);
    if (ok && quality >= 0 && quality <= 100)
        m_quality = quality;
}

bool AvifImageHandler::supportsOption(ImageOption option) const
{
    return option == Quality;
}
