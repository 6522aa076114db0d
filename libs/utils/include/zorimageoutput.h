#pragma once

// Encodes an image in a named format (PNG through the fast codec, the rest
// through Qt's writers), optionally stamped with a small EXIF block: pixel
// size, capture time with its UTC offset, and the software name and version.

#include "zorutils_export.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

// True for "png", "jpg", "jpeg", "webp" and "avif", in any letter case.
ZORUTILS_EXPORT bool SupportsImageOutputExif(const QByteArray &format);

// Places the EXIF block in encoded PNG, JPEG or WebP bytes; the data changes
// only when the whole placement succeeded.
ZORUTILS_EXPORT bool AddImageOutputExif(QByteArray &data, const QSize &size, const QDateTime &dateTime);

// The encoded bytes, or an empty array with the translated error text set.
// AVIF carries the block as the Base64 text "Zorbel.OutputExif" for the AVIF
// writer to embed.
ZORUTILS_EXPORT QByteArray EncodeImageOutput(const QImage &image, const QByteArray &format, int quality,
                                             bool writeExif, QString *error,
                                             const QDateTime &dateTime = QDateTime::currentDateTime());

// The TIFF-structured EXIF block (little-endian).
ZORUTILS_TESTS_EXPORT QByteArray BuildImageOutputExif(const QSize &size, const QDateTime &dateTime);
ZORUTILS_TESTS_EXPORT bool AddWebpExifChunk(QByteArray &data, const QByteArray &block);
