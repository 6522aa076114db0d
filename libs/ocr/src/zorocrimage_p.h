#pragma once

// Moving images between Qt and OpenCV, laying them out as model inputs, and
// the small rectangle and angle arithmetic text boxes need. Colour matrices
// keep Qt's R, G, B channel order.

#include "zorocr2_export.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

#include <cmath>

namespace ZorOcr {

ZOROCR2_EXPORT cv::Mat toCVMat(const QImage &image);
// The RGB888 image's pixels without a copy: valid while the image lives unchanged.
ZOROCR2_EXPORT cv::Mat viewCVMat(const QImage &image);
ZOROCR2_EXPORT QImage toQImage(const cv::Mat &mat);
ZOROCR2_EXPORT void saveMatToFile(const cv::Mat &mat, const QString &path);
// Planar copy of a 3-channel float image: all of channel 0, then 1, then 2.
ZOROCR2_EXPORT void ConvertImageToCHW(const cv::Mat &image, QVector<float> &out);

ZOROCR2_EXPORT void CalcNewSizeByMaxSideLen(unsigned int width, unsigned int height, unsigned int maxSideLen,
                                            unsigned int *newWidth, unsigned int *newHeight, int multiple);
ZOROCR2_EXPORT void AddPaddingTo32(cv::Mat &mat);

ZOROCR2_EXPORT float angleDiff(float a, float b);
ZOROCR2_EXPORT bool isHorizontal(const cv::RotatedRect &rect);
ZOROCR2_EXPORT double clacRectHorizontalGap(const cv::Rect_<float> &a, const cv::Rect_<float> &b);
ZOROCR2_EXPORT double clacRectVerticalGap(const cv::Rect_<float> &a, const cv::Rect_<float> &b);
ZOROCR2_EXPORT cv::RotatedRect mergeRect(const cv::RotatedRect &a, const cv::RotatedRect &b);
ZOROCR2_EXPORT cv::Point_<float> RotatePoint(cv::Point_<float> point, float angle, cv::Point_<float> center);
ZOROCR2_EXPORT cv::Rect_<float> rotateRectToBoundingRect(const cv::RotatedRect &rect, float angle,
                                                         cv::Point_<float> center);

// Rounds half away from zero, the engine's rule for coordinates.
inline int roundHalfAway(double value)
{
    return int(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

} // namespace ZorOcr
