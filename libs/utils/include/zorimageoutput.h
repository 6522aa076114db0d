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
// only when the whole placement succeeded. dotsPerMetre is the resolution it
// states (0: 96 dpi).
ZORUTILS_EXPORT bool AddImageOutputExif(QByteArray &data, const QSize &size, const QDateTime &dateTime,
                                        int dotsPerMetre = 0);

// The encoded bytes, or an empty array with the translated error text set.
// AVIF carries the block as the Base64 text "Zorbel.OutputExif" for the AVIF
// writer to embed. The output resolution (ZorOutputDotsPerMetre) goes into
// every format's own field, and into WebP and AVIF as an EXIF block of the
// resolution alone when no EXIF is asked for.
ZORUTILS_EXPORT QByteArray EncodeImageOutput(const QImage &image, const QByteArray &format, int quality,
                                             bool writeExif, QString *error,
                                             const QDateTime &dateTime = QDateTime::currentDateTime());

// The TIFF-structured EXIF block (little-endian), with every tag a reader
// requires of an EXIF file; dotsPerMetre 0 states 96 dpi.
ZORUTILS_TESTS_EXPORT QByteArray BuildImageOutputExif(const QSize &size, const QDateTime &dateTime,
                                                      int dotsPerMetre = 0);
// A block of the resolution tags alone.
ZORUTILS_EXPORT QByteArray BuildResolutionExif(int dotsPerMetre);
// Puts the block into WebP bytes as their EXIF chunk; false, the bytes
// unchanged, when they are no WebP.
ZORUTILS_EXPORT bool AddWebpExifChunk(QByteArray &data, const QByteArray &block);
