#pragma once

// Text detection: a probability map from the detection model, turned into
// four-corner boxes in the input image's pixels.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

#include <QString>

#include <opencv2/core.hpp>

#include <vector>

namespace ZorOcr {

struct TextBoxParams
{
    double boxScoreThreshold = 0.5;
    double thinBoxAspectRatio = 0.25; // thinner boxes skip the score test
    double binaryThreshold = 0.3;
    double unclipRatio = 1.2;
    int minBoxSize = 5;
    // Carried for callers; no detection step reads them.
    int maxSideLen = 1000;
    double reserved1 = 8.0;
    double reserved2 = 0.3;
    double reserved3 = 0.8;
    double reserved4 = 0.8;
};

struct DetParams
{
    QString modelPath;
    TextBoxParams textBoxParams;
};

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
