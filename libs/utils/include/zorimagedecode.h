#pragma once

#include "zorutils_export.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

// Width times height of the largest picture the program decodes from data it
// did not make itself (400 MB as ARGB32).
inline constexpr qint64 kZorMaxDecodedPixels = 100 * 1000 * 1000;

// The memory budget of an animation from outside data. Each frame is a whole
// canvas and the decoders keep several at once (the frame being built, the
// one it is drawn over, the frames waiting to be shown): a canvas of at most
// 16 Mpx keeps them within about 512 MiB. Frames times canvas at most 1 Gpx
// (4 GiB decoded per play, never held at once): a few hundred frames at 1080p.
inline constexpr qint64 kZorMaxAnimationCanvasPixels = 16 * 1024 * 1024;
inline constexpr qint64 kZorMaxAnimationPixels = 1024LL * 1024 * 1024;

// True when an animation of frames canvases of this size is within the budget.
inline bool zorAnimationWithinBudget(qint64 width, qint64 height, qint64 frames)
{
    const qint64 canvas = width * height;
    return width >= 0 && height >= 0 && frames >= 0 && canvas <= kZorMaxAnimationCanvasPixels
        && canvas * frames <= kZorMaxAnimationPixels;
}

// Decodes bytes of any format Qt reads, told by their content. A picture of
// more than maxPixels is refused before its pixels are allocated (tooLarge
// set, null image); undecodable bytes give a null image with tooLarge unset.
ZORUTILS_EXPORT QImage ZorDecodeImageCapped(const QByteArray &bytes, qint64 maxPixels, bool *tooLarge);
// The same for a file, its format told by its name, else by its content;
// the picture turned as its EXIF orientation says.
ZORUTILS_EXPORT QImage ZorDecodeImageFileCapped(const QString &path, qint64 maxPixels, bool *tooLarge);

class QObject;

// The same off the caller's thread, on Qt's thread pool: done runs on the GUI
// thread with the picture (null, tooLarge as above), and not at all once
// context (an object of the GUI thread) is gone.
using ZorDecodedImage = std::function<void(const QImage &image, bool tooLarge)>;
ZORUTILS_EXPORT void ZorDecodeImageCappedInBackground(const QByteArray &bytes, qint64 maxPixels, QObject *context,
                                                      ZorDecodedImage done);
ZORUTILS_EXPORT void ZorDecodeImageFileCappedInBackground(const QString &path, qint64 maxPixels, QObject *context,
                                                          ZorDecodedImage done);
