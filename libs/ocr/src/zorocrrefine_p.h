#pragma once

// Tightens detected boxes to their ink by row and column sums of a
// binarised, de-rotated patch around each box.

#include "zorocr2_export.h"
#include "zorocrdet_p.h"
#include "zorocrtypes.h"

#include <opencv2/core.hpp>

namespace ZorOcr {

ZOROCR2_EXPORT void RefineBoxByProjection(const cv::Mat &image, TextBox &box, TextDirection direction,
                                          double marginAlong, double marginAcross);
ZOROCR2_EXPORT void RefineTextBoxesByProjection(const cv::Mat &image, TextBoxList &boxes, TextDirection direction);
ZOROCR2_EXPORT TextBoxList ZorOcrDetSplit(cv::Mat image, DetParams params);

} // namespace ZorOcr
