#pragma once

// Turns the frames a scrolling capture grabs from one screen region into one
// long image: each frame is matched against the last accepted one, placed,
// and grows the long image at its start or end when it shows new content.

#include <QImage>
#include <QSize>

#include <memory>

class ZorLongImage;
class ZorStitchingPrivate;

enum class ZorStitchingDirection { Horizontal = 0, Vertical = 1 };

enum ZorStitchingResult {
    AddedAtHead = 0,
    AddedAtTail = 1,
    NoNewContent = 2,
    LengthLimitReached = 3,
    MatchFailed = 4,
};

class ZorStitching
{
public:
    // What the capture loop did before grabbing. Where several moves explain
    // a frame, the stitcher takes the one this and the last step make likely.
    enum ImageDirection { NoHint = 0, ScrolledUp = 1, ScrolledDown = 2 };

    explicit ZorStitching(ZorStitchingDirection direction);
    ~ZorStitching();
    ZorStitching(const ZorStitching &) = delete;
    ZorStitching &operator=(const ZorStitching &) = delete;

    // A ZorStitchingResult. lengthLimit <= 0: no limit. limitReached: the
    // caller already got LengthLimitReached; later failures report it again.
    int tryAddImage(QImage &frame, ImageDirection hint, int lengthLimit, bool limitReached);
    // Starts a new long image from frame.
    void setBaseImage(const QImage &frame);
    // Replaces only the matching reference (after a crop).
    void setBaseFromImageKeepStitched(const QImage &frame);

    qint64 getLogicalImageLength() const;
    QSize getLogicalImageSize() const;
    ZorLongImage *getLogicalImage() const { return logicalImage; }
    // Rows (vertical) or columns (sideways) start … end - 1, screen orientation.
    QImage getLogicalImageSlice(int start, int end) const;
    bool cropLogicalImageToRange(int start, int end);

    ZorStitchingDirection getDirection() const { return direction; }

    // Leading edge of the last accepted frame inside the long image.
    int frameOffset = 0;

private:
    std::unique_ptr<ZorStitchingPrivate> d;
    ZorLongImage *logicalImage = nullptr;
    ZorStitchingDirection direction;
};
