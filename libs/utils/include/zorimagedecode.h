#pragma once

#include "zorutils_export.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;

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

// The canvas and the frame count of a GIF, read from its blocks without
// decoding a pixel. Qt's reader gives a GIF its first frame's size, yet
// draws every frame on a canvas of the file's logical screen (of the first
// frame's extent where the screen has no size): the canvas here is the
// larger of the screen and every frame's extent, so no frame can make Qt's
// larger. Frames are the image descriptors read whole.
struct ZorGifLayout
{
    QSize canvas;
    qint64 frames = 0;
};
// False when the bytes from the device's position on are no GIF.
ZORUTILS_EXPORT bool ZorReadGifLayout(QIODevice *device, ZorGifLayout *layout);
// True when the file is no GIF, or a GIF whose canvas and frames are within
// the animation budget (zorAnimationWithinBudget); else false and why.
ZORUTILS_EXPORT bool ZorGifWithinAnimationBudget(const QString &path, QString *why = nullptr);
// The size a picture file is decoded at: a GIF's canvas, else what Qt's
// reader says (invalid when it cannot tell before decoding).
ZORUTILS_EXPORT QSize ZorDecodedPictureSize(const QString &path);
// The same for bytes, their format told by their content.
ZORUTILS_EXPORT QSize ZorDecodedPictureSize(const QByteArray &bytes);

// Decodes bytes of any format Qt reads, told by their content. A picture of
// more than maxPixels is refused before its pixels are allocated (tooLarge
// set, null image; a GIF measured by its canvas); undecodable bytes give a null image with tooLarge unset.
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
