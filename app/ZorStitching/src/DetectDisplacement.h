#pragma once

// Measures by how many rows the content of a screen region moved between two
// successive frames of a scrolling capture. Only vertical motion is measured;
// callers turn sideways-scrolling frames by 90 degrees first.
//
// Offset convention: offset o means row y of the first frame shows what row
// y + o of the second frame shows. Negative: the content moved towards the top
// (the page scrolled forward); positive: towards the bottom.

#include <opencv2/core.hpp>

// The set of offsets searched. Offset 0 is never a candidate.
enum class SlideDirection { Up = 0, Down = 1, Both = 2 };

// Frames are 8-bit, 1, 3 or 4 channels, of equal size; both are converted in
// place to one channel at most 512 columns wide. Returns 0 when the frames are
// the same or differ only in a small area that no move explains, the offset
// found, or img1's row count when nothing matches. Where several offsets fit
// equally, the one nearest expectedOffset wins (the move the scroll
// direction and the previous step make likely); 0: the shortest move.
int DetectDisplacement(cv::Mat &img1, cv::Mat &img2, SlideDirection direction, int expectedOffset = 0);

// Grey, and at most 512 columns wide (rows are never scaled).
void normalizeDisplacementInput(cv::Mat &image);

// Bounding rectangle of the pixels that differ by more than 10; crop, when
// given, receives the thresholded difference inside it.
cv::Rect findDiffRect(const cv::Mat &img1, const cv::Mat &img2, cv::Mat *crop);

// One float score per offset (row offsetMask.rows / 2 + o), measured with the
// three images brought to size; excluded offsets score FLT_MAX.
cv::Mat calcOffsetScoreMat(cv::Mat &img1, cv::Mat &img2, cv::Mat &cmpMask, cv::Mat &offsetMask, cv::Size size);

// Keeps the best (1 - dropRatio) share of the live offsets and reports the best.
void clearOffsetMaskByScore(cv::Mat &offsetMask, cv::Mat &score, double dropRatio, int *bestOffset, float *bestScore);

// Share of the changed pixels that still disagree with img2 shifted by offset.
float matchImageFast(const cv::Mat &img1, const cv::Mat &img2, const cv::Mat &cmpMask, int offset);
