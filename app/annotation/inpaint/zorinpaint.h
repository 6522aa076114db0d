#pragma once

// Removes the masked part of a picture and fills it from the rest: by texture
// synthesis (from the background's own colours when the background is plain,
// else from a ring around the hole), or by an inpainting model run through
// the model runner. Works on a window around the mask, at a reduced size,
// and blends the result back with a feathered edge. No state between calls.

#include <QImage>

#include <opencv2/core.hpp>

#include <utility>

namespace ZorInpaint {

struct InpaintParams
{
    // 0: synthesis with the ring around the hole as fallback source;
    // 1: the model only; 2: synthesis from a plain background only, else the model.
    int method = 0;
    const unsigned char *modelData = nullptr;
    size_t modelSize = 0;
};

// An RGBA8888 image of the input's size: the filled pixels inside the mask,
// transparent elsewhere. Null for unsuitable input (empty images, sizes that
// differ, an empty mask) and when the method could not fill.
QImage Inpaint(const QImage &image, const QImage &mask, const InpaintParams &params);

// The window of the image the work is done on: the mask's bounding box grown
// to about a factor times its area, kept inside the image.
cv::Rect cropWindow(const cv::Rect &maskBox, const cv::Size &imageSize);

QImage InpaintWithSynth(const QImage &image, const QImage &mask, bool allowFallback, bool *synthesized);
QImage InpaintWithMiGan(const QImage &image, const QImage &mask, const InpaintParams &params);

// The image and one-channel mask within 65536 pixels, or 1048576 with the
// large budget.
std::pair<cv::Mat, cv::Mat> resizeSmall(const QImage &image, const QImage &mask, int largeBudget);
// The small result enlarged to the image and blended in through the blurred mask.
cv::Mat resizeBig(const QImage &image, const QImage &mask, const cv::Mat &small);

cv::Mat qImageToCvMat(const QImage &image);
QImage cvMatToQImage(const cv::Mat &mat);

// Finds the pixels inside the mask that show the plain background around it,
// the only source a fill of a plain background should copy.
class SolidFillDetector
{
public:
    SolidFillDetector(const cv::Mat &image, const cv::Mat &mask) : image(image), mask(mask) {}
    // 255 on the usable masked pixels; all zero when the background is not plain.
    cv::Mat generateValidMask() const;

    cv::Mat image;
    cv::Mat mask;
};

} // namespace ZorInpaint
