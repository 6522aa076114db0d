#pragma once

// PNG load and save through the fast codec, carrying the HiDPI scale into
// the file as a resolution chunk. Bytes written here are read back only with
// QFPngLoadImage/QFPngLoadPixmap: foreign PNG data loads as a null image.

#include "zorutils_export.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

// channels: 0 keeps the file's channel count, 3 or 4 forces RGB or RGBA.
// A header claiming more than 2^28 pixels loads as a null image at once, as
// does an image whose memory cannot be had.
ZORUTILS_EXPORT QImage QFPngLoadImage(QByteArray data, unsigned int channels = 0);
ZORUTILS_EXPORT QPixmap QFPngLoadPixmap(QByteArray data, unsigned int channels = 0);

// Each save returns whether every byte reached the device or file.
ZORUTILS_EXPORT bool QFPngSaveTo(const QImage &image, QIODevice *device);
ZORUTILS_EXPORT bool QFPngSaveTo(const QPixmap &pixmap, QIODevice *device);
ZORUTILS_EXPORT bool QFPngSaveTo(const QImage &image, QString path);
ZORUTILS_EXPORT bool QFPngSaveTo(const QPixmap &pixmap, QString path);
// Empty after a failure.
ZORUTILS_EXPORT QByteArray QFPngSave(const QPixmap &pixmap);

// Dots per metre at pixel ratio 1: 96 dpi, the designed resolution of a
// screen here.
constexpr int kZorBaseDotsPerMetre = 3780;

// The resolution every output of an image states, files and clipboard
// targets alike: 96 dpi times its pixel ratio when that is above 1,
// otherwise the image's own dots per metre; 0 for none.
ZORUTILS_EXPORT int ZorOutputDotsPerMetre(const QImage &image);

// Copies the source's pixel ratio and dots per metre to the target; with
// scale, the dots per metre are the output resolution above. A target that
// already states them is left shared (not copied). Called on the picture
// about to be encoded by the save dialog's encoder, the image output's
// writers and the clipboard output.
ZORUTILS_EXPORT void QFApplyHiDpiSaveMetadata(QImage &target, const QImage &source, bool scale);

namespace QFPngDetail {
// Pixels per metre of the resolution chunk for an image's dots per metre and
// pixel ratio (the output resolution rule); 0 means no chunk.
ZORUTILS_TESTS_EXPORT int resolutionForSave(int dotsPerMeterX, qreal devicePixelRatio);
// Inserts a "pHYs" chunk in front of the IDAT chunk; false when the bytes are
// not a chunk list with an IDAT chunk.
ZORUTILS_TESTS_EXPORT bool insertResolutionChunk(std::vector<std::uint8_t> &png, quint32 pixelsPerMetre);
} // namespace QFPngDetail
