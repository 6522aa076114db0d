#include "zorocrimage_p.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace ZorOcr {

cv::Mat viewCVMat(const QImage &image)
{
    if (image.format() != QImage::Format_RGB888) {
        qWarning() << "Warning: image is not a RGB888 image";
        return cv::Mat();
    }
    return cv::Mat(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

cv::Mat toCVMat(const QImage &image)
{
    return viewCVMat(image).clone();
}

QImage toQImage(const cv::Mat &mat)
{
    if (mat.empty())
        return QImage();
    QImage::Format format;
    switch (mat.type()) {
    case CV_8UC1: format = QImage::Format_Grayscale8; break;
    case CV_8UC3: format = QImage::Format_RGB888; break;
    case CV_8UC4: format = QImage::Format_RGBA8888; break;
    default: return QImage();
    }
    return QImage(mat.data, mat.cols, mat.rows, int(mat.step), format).copy();
}

void saveMatToFile(const cv::Mat &mat, const QString &path)
{
    toQImage(mat).save(path);
}

void ConvertImageToCHW(const cv::Mat &image, QVector<float> &out)
{
    if (image.type() != CV_32FC3) {
        std::cerr << "Warning: image is not a 3 channel 32f image" << std::endl;
        return;
    }
    const int plane = image.rows * image.cols;
    if (out.size() != 3 * plane)
        out.resize(3 * plane);
    float *data = out.data();
    for (int y = 0; y < image.rows; ++y) {
        const cv::Vec3f *row = image.ptr<cv::Vec3f>(y);
        for (int x = 0; x < image.cols; ++x) {
            const int at = y * image.cols + x;
            data[at] = row[x][0];
            data[plane + at] = row[x][1];
            data[2 * plane + at] = row[x][2];
        }
    }
}

void CalcNewSizeByMaxSideLen(unsigned int width, unsigned int height, unsigned int maxSideLen,
                             unsigned int *newWidth, unsigned int *newHeight, int multiple)
{
    const auto k = static_cast<unsigned int>(multiple);
    auto roundUp = [k](unsigned int value) { return (k == 0 || value % k == 0) ? value : (value / k + 1) * k; };
    unsigned int limit = maxSideLen;
    if (width < limit && height < limit)
        limit = roundUp(std::max(width, height));
    unsigned int w, h;
    if (width < height) {
        h = limit;
        w = height == 0 ? 0 : width * limit / height;
    } else {
        w = limit;
        h = width == 0 ? 0 : height * limit / width;
    }
    *newWidth = roundUp(w);
    *newHeight = roundUp(h);
}

void AddPaddingTo32(cv::Mat &mat)
{
    const int bottom = 32 - mat.rows % 32;
    const int right = 32 - mat.cols % 32;
    cv::copyMakeBorder(mat, mat, 0, bottom, 0, right, cv::BORDER_REFLECT_101);
}

float angleDiff(float a, float b)
{
    auto reduce = [](float angle) {
        float r = std::fmod(angle, 360.0f);
        return r < 0 ? r + 360.0f : r;
    };
    const float d = std::fabs(reduce(a) - reduce(b));
    return d > 180.0f ? 360.0f - d : d;
}

bool isHorizontal(const cv::RotatedRect &rect)
{
    return rect.angle >= -45.0f && rect.angle <= 45.0f && rect.size.width >= rect.size.height;
}

namespace {

double rangeGap(double a0, double aLength, double b0, double bLength)
{
    if (a0 <= b0 + bLength && b0 <= a0 + aLength)
        return -std::min(a0 + aLength - b0, b0 + bLength - a0);
    if (a0 < b0)
        return b0 - (a0 + aLength);
    return a0 - (b0 + bLength);
}

} // namespace

double clacRectHorizontalGap(const cv::Rect_<float> &a, const cv::Rect_<float> &b)
{
    return rangeGap(a.x, a.width, b.x, b.width);
}

double clacRectVerticalGap(const cv::Rect_<float> &a, const cv::Rect_<float> &b)
{
    return rangeGap(a.y, a.height, b.y, b.height);
}

cv::RotatedRect mergeRect(const cv::RotatedRect &a, const cv::RotatedRect &b)
{
    std::vector<cv::Point2f> corners(8);
    a.points(corners.data());
    b.points(corners.data() + 4);
    cv::RotatedRect merged = cv::minAreaRect(corners);
    if (merged.size.width < merged.size.height) {
        std::swap(merged.size.width, merged.size.height);
        merged.angle -= 90.0f;
    }
    if (merged.angle > 90.0f)
        merged.angle -= 180.0f;
    else if (merged.angle < -90.0f)
        merged.angle += 180.0f;
    return merged;
}

namespace {

cv::Point_<float> rotateBy(cv::Point_<float> point, float radians, cv::Point_<float> center)
{
    const float dx = point.x - center.x;
    const float dy = point.y - center.y;
    return { dx * std::cos(radians) - dy * std::sin(radians) + center.x,
             dx * std::sin(radians) + dy * std::cos(radians) + center.y };
}

} // namespace

cv::Point_<float> RotatePoint(cv::Point_<float> point, float angle, cv::Point_<float> center)
{
    return rotateBy(point, angle * float(CV_PI) / 180.0f, center);
}

cv::Rect_<float> rotateRectToBoundingRect(const cv::RotatedRect &rect, float angle, cv::Point_<float> center)
{
    cv::Point2f corners[4];
    rect.points(corners);
    const auto radians = float(double(angle) * CV_PI / 180.0);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point_<float> p = rotateBy(corners[i], radians, center);
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    return { minX, minY, maxX - minX, maxY - minY };
}

} // namespace ZorOcr
