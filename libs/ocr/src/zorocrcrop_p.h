#pragma once

// Upright images of single text lines cut out of the full image.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

#include <QByteArray>

#include <opencv2/core.hpp>

namespace ZorOcr {

// Where getTextImage cuts a box from and the size it warps it to.
struct ZOROCR2_EXPORT TextCropPlan
{
    cv::Rect source;        // the part of the picture the warp reads, its edges repeated beyond
    cv::Point2f corners[4]; // the box's corners inside `source`, in detection's order
    cv::Size size;          // before any turn
    bool turned = false;    // turned a quarter counter-clockwise after the warp
    // The box's corners lie on the picture's rows and columns and it is not
    // turned: the warp only scales it.
    bool upright() const;
};

// False when the box cannot be cut (degenerate or outside the image).
ZOROCR2_EXPORT bool planTextCrop(const cv::Mat &image, const TextBox &box, int targetHeight, bool scaleAlways,
                                 bool rotateTall, bool rotateAlways, TextCropPlan &plan);

// Empty when the box cannot be cut (degenerate or outside the image).
ZOROCR2_EXPORT cv::Mat getTextImage(const cv::Mat &image, const TextBox &box, int targetHeight, bool scaleAlways,
                                    bool rotateTall, bool rotateAlways);
// The size getTextImage gives for the same arguments, without cutting; empty when it gives none.
ZOROCR2_EXPORT cv::Size getTextImageSize(const cv::Mat &image, const TextBox &box, int targetHeight,
                                         bool scaleAlways, bool rotateTall, bool rotateAlways);
// Base64 JPEGs of the boxes' crops joined by "|"; boxes that cannot be cut are left out.
ZOROCR2_EXPORT QByteArray packTextBoxImagesB64(const cv::Mat &image, const TextBoxList &boxes, int targetHeight,
                                               bool scaleAlways);

} // namespace ZorOcr
