#pragma once

// Animated PNG frames through FFmpeg's apng demuxer and decoder, one after
// the other, each with its delay; the loop count comes from the file's
// animation control chunk. One pass at a time: reset() starts again.

#include "zoravcodec_export.h"

#include <QImage>
#include <QString>

#include <memory>

class ZORAVCODEC_EXPORT ZorApngDecoder
{
public:
    explicit ZorApngDecoder(const QString &path);
    ~ZorApngDecoder();
    ZorApngDecoder(const ZorApngDecoder &) = delete;
    ZorApngDecoder &operator=(const ZorApngDecoder &) = delete;

    // A PNG file with an animation control chunk before its image data.
    static bool isApng(const QString &path);
    // Whether its frames fit the memory an animation may take
    // (zorAnimationWithinBudget); true for a file that is no animated PNG.
    static bool withinMemoryBudget(const QString &path);

    bool isValid() const;
    int frameCount() const;
    // -1 forever, 0 one pass, n: n + 1 passes (as QImageReader counts).
    int loopCount() const;
    QString lastError() const;
    // The next frame (ARGB32, the whole canvas), its delay in milliseconds
    // and its index; false after the last frame or on an error.
    bool readNextFrame(QImage *image, int *delayMs, int *frameIndex);
    void reset();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
