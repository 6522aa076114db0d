#include "zorstitching.h"

#include "DetectDisplacement.h"
#include "zorlongimage.h"
#include "zorstitching_p.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxMatchWidth = 512;

// Rows (vertical) or columns (sideways) from … from + count - 1 of frame.
// Rows are a read-only view on the frame's pixels, valid while the frame
// lives: the long image copies them into its tile anyway.
QImage band(const QImage &frame, bool vertical, int from, int count)
{
    if (!vertical)
        return frame.copy(from, 0, count, frame.height());
    QImage rows(frame.constScanLine(from), frame.width(), count, frame.bytesPerLine(), frame.format());
    rows.setColorTable(frame.colorTable());
    rows.setDevicePixelRatio(frame.devicePixelRatio());
    return rows;
}

} // namespace

cv::Mat QImage2MatGray(const QImage &image, bool rotate)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        qWarning() << "[QImage2MatGray] 错误：图像无效";
        return cv::Mat();
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const cv::Mat bgra(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar *>(rgb.constBits()),
                       std::size_t(rgb.bytesPerLine()));
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    if (rotate)
        cv::rotate(grey, grey, cv::ROTATE_90_CLOCKWISE);
    if (grey.cols > kMaxMatchWidth && grey.rows >= 1)
        cv::resize(grey, grey, cv::Size(kMaxMatchWidth, grey.rows), 0, 0, cv::INTER_AREA);
    return grey;
}

bool ZorStitchingPrivate::matchImage(cv::Mat &frame, int *shift, bool updateBase, int expectedShift)
{
    if (shift)
        *shift = 0;
    if (baseFrame.empty() || frame.empty() || baseFrame.size() != frame.size())
        return false;
    const int offset = DetectDisplacement(baseFrame, frame, SlideDirection::Both, -expectedShift);
    if (offset != 0 && std::abs(offset) > baseFrame.rows * 2.0 / 3.0)
        return false;
    if (shift)
        *shift = -offset;
    if (updateBase)
        baseFrame = frame;
    return true;
}

int ZorStitchingPrivate::expectedShift(int hint) const
{
    const int size = std::max(1, std::abs(lastShift));
    switch (hint) {
    case ZorStitching::ScrolledDown:
        return size;
    case ZorStitching::ScrolledUp:
        return -size;
    default:
        return lastShift;
    }
}

ZorStitching::ZorStitching(ZorStitchingDirection direction)
    : d(std::make_unique<ZorStitchingPrivate>())
    , direction(direction)
{
}

ZorStitching::~ZorStitching()
{
    delete logicalImage;
}

void ZorStitching::setBaseImage(const QImage &frame)
{
    const bool vertical = direction == ZorStitchingDirection::Vertical;
    d->baseFrame = QImage2MatGray(frame, !vertical);
    d->frameFormat = frame.format();
    d->lastShift = 0;
    delete logicalImage;
    logicalImage = nullptr;
    if (frame.isNull())
        return;
    ZorLongImage::Params params;
    params.bytesPerPixel = std::max(1, frame.depth() / 8);
    params.fixedSize = vertical ? frame.width() : frame.height();
    params.vertical = vertical;
    logicalImage = new ZorLongImage(params);
    logicalImage->contactImage(frame, 0);
}

void ZorStitching::setBaseFromImageKeepStitched(const QImage &frame)
{
    d->baseFrame = QImage2MatGray(frame, direction == ZorStitchingDirection::Horizontal);
}

int ZorStitching::tryAddImage(QImage &frame, ImageDirection hint, int lengthLimit, bool limitReached)
{
    if (!logicalImage || logicalImage->size() <= 0) {
        setBaseImage(frame);
        return NoNewContent;
    }
    // Tiles share one format; a grab may come back with or without alpha.
    if (!frame.isNull() && frame.format() != d->frameFormat)
        frame = frame.convertToFormat(d->frameFormat);
    const bool vertical = direction == ZorStitchingDirection::Vertical;
    const qint64 lengthBefore = logicalImage->size();
    cv::Mat matching = QImage2MatGray(frame, !vertical);

    int failure = MatchFailed;
    if (limitReached || (lengthLimit > 0 && lengthBefore >= lengthLimit))
        failure = LengthLimitReached;
    int matchShift = 0;
    if (!d->matchImage(matching, &matchShift, false, d->expectedShift(hint)))
        return failure;

    // Matching rows are frame pixels along the long axis; the factor stays
    // for matching images that would ever be scaled along it.
    const int frameLength = vertical ? frame.height() : frame.width();
    const int shift = int(std::floor(matchShift * (double(frameLength) / matching.rows) + 0.5));
    const long long position = (long long)frameOffset + shift;
    const long long end = position + frameLength;

    if (position >= 0 && end <= lengthBefore) {
        d->baseFrame = matching;
        if (matchShift != 0)
            d->lastShift = matchShift;
        frameOffset += shift;
        return NoNewContent;
    }
    const bool atHead = position < 0;
    const long long newLength = atHead ? lengthBefore - position : end;
    if (lengthLimit > 0 && newLength > lengthLimit)
        return LengthLimitReached;

    // Only the newer half of the frame is written: the shift never passes
    // half the frame, so it always reaches the existing rows.
    QImage piece;
    long long index = position;
    if (frameLength >= 2) {
        const int half = frameLength / 2;
        piece = atHead ? band(frame, vertical, 0, half) : band(frame, vertical, frameLength - half, half);
        index = atHead ? position : end - half;
    }
    if (frameLength < 2 || piece.isNull()) {
        qWarning() << "[ZorStitching::tryAddImage] Failed to build legacy half-frame contact input, fallback to full "
                      "frame.";
        piece = frame;
        index = position;
    }
    // A refused piece leaves the image as it was: nothing grew, and the base
    // and place stay on the last frame that did.
    if (!logicalImage->contactImage(piece, index))
        return MatchFailed;
    d->baseFrame = matching;
    d->lastShift = matchShift;
    frameOffset = int(std::max(position, 0LL));
    return atHead ? AddedAtHead : AddedAtTail;
}

qint64 ZorStitching::getLogicalImageLength() const
{
    return logicalImage ? logicalImage->size() : 0;
}

QSize ZorStitching::getLogicalImageSize() const
{
    const qint64 length = getLogicalImageLength();
    if (length <= 0)
        return QSize(-1, -1);
    const QImage first = logicalImage->toImage(0, 1);
    if (first.isNull())
        return QSize(-1, -1);
    return direction == ZorStitchingDirection::Vertical ? QSize(first.width(), int(length))
                                                        : QSize(int(length), first.height());
}

QImage ZorStitching::getLogicalImageSlice(int start, int end) const
{
    if (!logicalImage || start < 0 || start >= end)
        return QImage();
    return logicalImage->toImage(start, end);
}

bool ZorStitching::cropLogicalImageToRange(int start, int end)
{
    const qint64 length = getLogicalImageLength();
    if (start >= end || start < 0 || length <= 0 || end > length)
        return false;
    if (end < length)
        logicalImage->removeTail(end);
    if (start > 0)
        logicalImage->removeHead(start);
    return true;
}
