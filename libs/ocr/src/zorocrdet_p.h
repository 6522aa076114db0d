#pragma once

// Text detection: a probability map from the detection model, turned into
// four-corner boxes in the input image's pixels.

#include "zorocr2_export.h"
#include "zorocrparams.h"
#include "zorocrtypes.h"

#include <QString>

#include <opencv2/core.hpp>

#include <vector>

namespace ZorOcr {

// Bounds what one picture may cost: its copies, the probability map and the tiles.
constexpr qint64 kMaxDetectionPixels = 50000000;
// Why a picture of this size is not read; empty when it may be.
ZOROCR2_EXPORT QString detectionSizeError(int width, int height);

// Throws std::invalid_argument for a picture over kMaxDetectionPixels.
ZOROCR2_EXPORT TextBoxList ZorOcrDetSplitRaw(cv::Mat image, DetParams params);
ZOROCR2_EXPORT void calcTextBox(cv::Mat &probabilityMap, const TextBoxParams &params, TextBoxList &boxes);

namespace DetDetail {
// Tiles of a padded image, in the order the model runs them (ascending area).
ZOROCR2_TESTS_EXPORT std::vector<cv::Rect> tileLayout(int paddedWidth, int paddedHeight);
// The padded size: each side at least 128 and a multiple of 32.
ZOROCR2_TESTS_EXPORT cv::Size paddedSize(int width, int height);
// Corners of a rotated rectangle as top-left, top-right, bottom-right, bottom-left.
ZOROCR2_TESTS_EXPORT std::vector<cv::Point2f> orderedCorners(const cv::RotatedRect &rect);
// The angle rule of a final rectangle: long side first, snapped to a right angle within 2 degrees.
ZOROCR2_TESTS_EXPORT cv::RotatedRect normaliseFinalRect(cv::RotatedRect rect);
} // namespace DetDetail

} // namespace ZorOcr

ZOROCR2_EXPORT float boxScoreFast(const std::vector<cv::Point2f> &boxes, const cv::Mat &probabilityMap);
ZOROCR2_EXPORT float getContourArea(const std::vector<cv::Point2f> &polygon, float unclipRatio);
