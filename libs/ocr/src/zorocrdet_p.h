#pragma once

// Text detection: a probability map from the detection model, turned into
// four-corner boxes in the input image's pixels.

#include "zorocr2_export.h"
#include "zorocrparams.h"
#include "zorocrtypes.h"

#include <QString>

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace ZorOcr {

// Bounds what one picture may cost: its copies, the probability map and the tiles.
constexpr qint64 kMaxDetectionPixels = 50000000;
// Why a picture of this size is not read; empty when it may be.
ZOROCR2_EXPORT QString detectionSizeError(int width, int height);

// How a detection read its picture.
struct DetectionRead
{
    double scale = 1.0;        // the size the model read at, over the picture's
    double letterHeight = 0.0; // the letters measured, in the picture's pixels; 0: not measured
};

// Throws std::invalid_argument for a picture over kMaxDetectionPixels.
// No tile starts once `cancel` says so; the boxes are then empty.
ZOROCR2_EXPORT TextBoxList ZorOcrDetSplitRaw(cv::Mat image, DetParams params,
                                             const std::function<bool()> &cancel = {}, DetectionRead *read = nullptr);
ZOROCR2_EXPORT void calcTextBox(cv::Mat &probabilityMap, const TextBoxParams &params, TextBoxList &boxes);

// Detection reads a picture at most kDetectionSide pixels on its long side,
// the size the model was trained at, which reads as well in less time;
// it never shrinks a picture below kMinDetectionScale, where small text
// starts to merge or vanish, so large pictures are tiled beyond it. A tall
// picture (a long screenshot, height over three widths) is read at its own
// size in smaller tiles, which bounds its memory.
constexpr int kDetectionSide = 960;
constexpr double kMinDetectionScale = 0.75;

namespace DetDetail {
// A long screenshot: height over three widths.
ZOROCR2_TESTS_EXPORT bool isTall(int width, int height);
// The factor detection scales a picture of this size by (1: its own size).
// A large picture of large print (a page scanned at 300 dpi) is read
// smaller still, its letters `letterHeight` pixels tall (0: not measured)
// brought to about kDetectionLetterHeight: the model finds lines of such
// letters as well, and a 2479x3508 page read at 0.75 cost 4.9 million
// pixels of detection for text a third of that size reads as well.
ZOROCR2_TESTS_EXPORT double detectionScale(int width, int height, double letterHeight = 0);
// A picture read at `readScale` and then scaled by `scale` for its text
// (large print) need not be detected again where the scaled picture would
// be read at about the same size: within kSameReadingRatio of it. The
// boxes of the first, scaled, are the boxes of the second (a 300 dpi page
// was read twice, at 0.42 and at 0.375 of its size, a third of its time).
constexpr double kSameReadingRatio = 1.25;
ZOROCR2_TESTS_EXPORT bool detectsAgain(const cv::Size &picture, const DetectionRead &read, double scale);
// The size the model reads a picture of this size at.
ZOROCR2_TESTS_EXPORT cv::Size detectionSize(int width, int height, double letterHeight = 0);
// Letters read at detection about this tall; the desktop's 13 px text has
// letters of 8 to 9, read at 0.75. At 10 a 300 dpi page of 10 pt text was
// read at 1056x1472, just over one tile, in eight tiles that read a third
// more pixels; at 9 it is one tile of 960x1344, and every benchmark set
// reads as well or better.
constexpr double kDetectionLetterHeight = 9.0;
// Pictures over this many pixels have their letters measured: screens up
// to 1440p are read as before without the look.
constexpr qint64 kMeasuredLetterPixels = 4000000;
// The median height of the picture's letters (the connected pieces of ink
// as tall as letters and not much wider), in its pixels; 0 when it has too
// few of them to tell.
ZOROCR2_TESTS_EXPORT double letterHeight(const cv::Mat &image);
// Tiles of a padded image, in the order the model runs them (ascending area);
// a tall image gets smaller tiles.
ZOROCR2_TESTS_EXPORT std::vector<cv::Rect> tileLayout(int paddedWidth, int paddedHeight);
// The same with the small tiles of a tall image chosen by the caller.
ZOROCR2_TESTS_EXPORT std::vector<cv::Rect> tileLayout(int paddedWidth, int paddedHeight, bool smallTiles);
// A picture is cut into tiles that workers read at once, each on a thread
// of its own: the runtime's shared pool barely sped up one tile (44 ms at
// one thread, 40 at eight). The grid chosen reads in the fewest rounds of
// kTileWorkers tiles, counting each tile's pixels, its overlap with the next
// included. It does not depend on the thread count, so a picture gives the
// same boxes and text on every machine (the model weighs a tile's whole
// content: read as one tile at one thread and as a grid at more, an edge
// moved by a pixel and "sk_236456" lost its underscore). A long screenshot's
// small tiles keep the layout above: its tiles read at once held 110 MB more.
constexpr int kTileWorkers = 8;
ZOROCR2_TESTS_EXPORT std::vector<cv::Rect> readingTiles(int paddedWidth, int paddedHeight, bool smallTiles);
// Each pixel of the picture's map comes from one tile: neighbours hand over
// at the line of their overlap that crosses the least text.
// The pixels of the tiles read at once may hold together: a tile's working
// memory grows with its area, about 250 MB at 960x960. A picture below one
// tile's size limit may have its tiles, overlaps included, read at once, up
// to about the largest such tile.
constexpr qint64 kRunningTilePixels = 1024 * 1024;
constexpr qint64 kMaxRunningTilePixels = 1440 * 1440;
ZOROCR2_TESTS_EXPORT qint64 runningTilePixels(int paddedWidth, int paddedHeight);
// A picture over kRunningTilePixels up to one tile's size limit (a 1080p
// screen, read at 1440x810) is one tile: a 1080p screen's grid read eight
// tiles in two rounds, 1.44 times its pixels with the overlaps, which a
// pin's reading pays in processor time (322 ms against 285 for one tile).
ZOROCR2_TESTS_EXPORT bool readsAsOneTile(int paddedWidth, int paddedHeight);
// The 8-bit probability map of a picture read at its own size, in its
// readingTiles() on ZorModelRunner::threadCount() workers; empty once
// `cancel` said so.
ZOROCR2_TESTS_EXPORT cv::Mat probabilityMap(const cv::Mat &image, const DetParams &params, bool smallTiles,
                                            const std::function<bool()> &cancel);
// The padded size: each side at least 128 and a multiple of 32.
ZOROCR2_TESTS_EXPORT cv::Size paddedSize(int width, int height);
// A long screenshot is read in bands of kBandRows that overlap by
// kBandOverlap, more than a line of text is tall; the last band takes the
// rest when that is at most kBandRows + kBandOverlap.
constexpr int kBandRows = 4096;
constexpr int kBandOverlap = 256;
struct Band
{
    int top = 0, bottom = 0;       // the rows read
    int ownTop = 0, ownBottom = 0; // the rows whose boxes it keeps
    bool operator==(const Band &other) const
    {
        return top == other.top && bottom == other.bottom && ownTop == other.ownTop && ownBottom == other.ownBottom;
    }
};
// The bands of a picture of this height; their own rows cover it once.
ZOROCR2_TESTS_EXPORT std::vector<Band> bandLayout(int height);
// Corners of a rotated rectangle as top-left, top-right, bottom-right, bottom-left.
ZOROCR2_TESTS_EXPORT std::vector<cv::Point2f> orderedCorners(const cv::RotatedRect &rect);
// The angle rule of a final rectangle: long side first, snapped to a right angle within 2 degrees.
ZOROCR2_TESTS_EXPORT cv::RotatedRect normaliseFinalRect(cv::RotatedRect rect);
} // namespace DetDetail

} // namespace ZorOcr

ZOROCR2_EXPORT float boxScoreFast(const std::vector<cv::Point2f> &boxes, const cv::Mat &probabilityMap);
ZOROCR2_EXPORT float getContourArea(const std::vector<cv::Point2f> &polygon, float unclipRatio);
