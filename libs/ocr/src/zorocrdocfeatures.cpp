#include "zorocrlayout_p.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ZorOcr {

namespace {

struct BoxEdges
{
    float longLength = 0.0f;
    float shortLength = 0.0f;
    double vx = 1.0, vy = 0.0;
};

BoxEdges measureBoxEdges(const TextBox &box)
{
    BoxEdges e;
    if (box.size() < 4)
        return e;
    e.shortLength = FLT_MAX;
    for (int k = 0; k < 4; ++k) {
        const QPointF d = box.at((k + 1) % 4) - box.at(k);
        const float len = float(std::hypot(d.x(), d.y()));
        if (len > e.longLength) {
            e.longLength = len;
            e.vx = d.x();
            e.vy = d.y();
        }
        e.shortLength = std::min(e.shortLength, len);
    }
    if (!std::isfinite(e.shortLength) || e.shortLength <= 1e-6f)
        e.shortLength = 0.0f;
    return e;
}

void fold(double &x, double &y)
{
    if (x < 0 || (std::abs(x) <= 1e-6 && y < 0)) {
        x = -x;
        y = -y;
    }
}

struct HsvSample
{
    bool valid = false;
    float hue = 0, saturation = 0, value = 0;
};

HsvSample meanHsvInMask(const cv::Mat &region, const cv::Mat &mask)
{
    HsvSample sample;
    if (region.empty() || mask.empty() || cv::countNonZero(mask) == 0)
        return sample;
    const cv::Scalar mean = cv::mean(region, mask);
    cv::Mat pixel(1, 1, CV_8UC3);
    for (int c = 0; c < 3; ++c)
        pixel.at<cv::Vec3b>(0, 0)[c] = uchar(std::clamp(mean[c], 0.0, 255.0));
    cv::Mat hsv;
    cv::cvtColor(pixel, hsv, cv::COLOR_BGR2HSV);
    const cv::Vec3b v = hsv.at<cv::Vec3b>(0, 0);
    sample.valid = true;
    sample.hue = v[0];
    sample.saturation = v[1];
    sample.value = v[2];
    return sample;
}

QVector<float> hsvToColorFeature(const HsvSample &sample)
{
    QVector<float> feature(3, 0.0f);
    if (sample.valid) {
        const float angle = (sample.hue + sample.hue) * 3.1415927f / 180.0f;
        feature[0] = std::cos(angle) * sample.saturation / 255.0f;
        feature[1] = std::sin(angle) * sample.saturation / 255.0f;
        feature[2] = sample.value / 255.0f;
    }
    return feature;
}

// `image` is RGB, RGBA or grey; only the box's bounding region is turned into BGR.
void measureColours(const cv::Mat &image, int toBgr, const TextBox &box, HsvSample &text, HsvSample &background)
{
    std::vector<cv::Point> points;
    for (int k = 0; k < 4; ++k) {
        const float x = std::clamp(float(box.at(k).x()), 0.0f, float(image.cols - 1));
        const float y = std::clamp(float(box.at(k).y()), 0.0f, float(image.rows - 1));
        points.emplace_back(int(std::nearbyint(x)), int(std::nearbyint(y)));
    }
    const cv::Rect rect = cv::boundingRect(points);
    if (rect.width <= 0 || rect.height <= 0)
        return;
    cv::Mat region;
    cv::cvtColor(image(rect), region, toBgr);
    cv::Mat grey;
    cv::cvtColor(region, grey, cv::COLOR_BGR2GRAY);
    for (cv::Point &p : points)
        p -= rect.tl();
    cv::Mat boxMask = cv::Mat::zeros(region.size(), CV_8UC1);
    const std::vector<std::vector<cv::Point>> polygon{ points };
    cv::fillPoly(boxMask, polygon, cv::Scalar(255), cv::LINE_8);
    std::vector<uchar> samples;
    for (int y = 0; y < grey.rows; ++y) {
        for (int x = 0; x < grey.cols; ++x) {
            if (boxMask.at<uchar>(y, x))
                samples.push_back(grey.at<uchar>(y, x));
        }
    }
    if (samples.empty())
        return;
    cv::Mat column(int(samples.size()), 1, CV_8UC1, samples.data());
    cv::Mat ignored;
    const double t = cv::threshold(column, ignored, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::Mat binary;
    cv::threshold(grey, binary, t, 255, cv::THRESH_BINARY);
    cv::Mat ring = cv::Mat::zeros(region.size(), CV_8UC1);
    cv::polylines(ring, polygon, true, cv::Scalar(255), 1, cv::LINE_8);
    cv::bitwise_and(ring, boxMask, ring);
    const cv::Mat &borderMask = cv::countNonZero(ring) > 0 ? ring : boxMask;
    int bright = 0, dark = 0;
    for (int y = 0; y < binary.rows; ++y) {
        for (int x = 0; x < binary.cols; ++x) {
            if (borderMask.at<uchar>(y, x))
                (binary.at<uchar>(y, x) == 255 ? bright : dark)++;
        }
    }
    const uchar backgroundValue = bright >= dark ? 255 : 0;
    cv::Mat backgroundMask = cv::Mat::zeros(region.size(), CV_8UC1);
    cv::Mat textMask = cv::Mat::zeros(region.size(), CV_8UC1);
    for (int y = 0; y < binary.rows; ++y) {
        for (int x = 0; x < binary.cols; ++x) {
            if (!boxMask.at<uchar>(y, x))
                continue;
            (binary.at<uchar>(y, x) == backgroundValue ? backgroundMask : textMask).at<uchar>(y, x) = 255;
        }
    }
    background = meanHsvInMask(region, backgroundMask);
    text = meanHsvInMask(region, textMask);
}

} // namespace

ParagraphDocumentInfo BuildParagraphDocumentInfo(const cv::Mat &image, const TextBoxList &boxes)
{
    ParagraphDocumentInfo info;
    if (boxes.isEmpty())
        return info;

    double sx = 0.0, sy = 0.0;
    QVector<float> shorts;
    for (const TextBox &box : boxes) {
        const BoxEdges e = measureBoxEdges(box);
        if (e.shortLength > 1e-6f)
            shorts.append(e.shortLength);
        if (e.longLength <= 1e-6f)
            continue;
        const double n = std::hypot(e.vx, e.vy);
        double ux = n > 1e-6 ? e.vx / n : 1.0, uy = n > 1e-6 ? e.vy / n : 0.0;
        fold(ux, uy);
        sx += e.longLength * ux;
        sy += e.longLength * uy;
    }
    const double n = std::hypot(sx, sy);
    if (n > 1e-6) {
        info.directionX = sx / n;
        info.directionY = sy / n;
        fold(info.directionX, info.directionY);
    }
    float scale = 1.0f;
    if (!shorts.isEmpty()) {
        std::sort(shorts.begin(), shorts.end());
        const int count = shorts.size();
        const float median = count % 2 ? shorts.at(count / 2) : (shorts.at(count / 2 - 1) + shorts.at(count / 2)) * 0.5f;
        if (median > 1e-6f)
            scale = 32.0f / median;
    }

    // Each box converts its own region: a whole-page copy of a long screenshot is large.
    int toBgr = -1;
    if (image.channels() == 3)
        toBgr = cv::COLOR_RGB2BGR;
    else if (image.channels() == 4)
        toBgr = cv::COLOR_RGBA2BGR;
    else if (image.channels() == 1 && !image.empty())
        toBgr = cv::COLOR_GRAY2BGR; // other channel counts: no colours

    info.lines.reserve(boxes.size());
    for (const TextBox &box : boxes) {
        ParagraphLineRecord record;
        const BoxEdges e = measureBoxEdges(box);
        record.box = box;
        record.longEdge = e.longLength;
        record.shortEdge = e.shortLength;
        record.edgeRatio = e.longLength > 1e-6f ? e.shortLength / e.longLength : 0.0f;
        record.heightScale = scale;
        HsvSample text, background;
        if (toBgr >= 0 && !image.empty() && box.size() == 4)
            measureColours(image, toBgr, box, text, background);
        record.foregroundFeature = hsvToColorFeature(text);
        record.backgroundFeature = hsvToColorFeature(background);
        const QVector<float> &fg = record.foregroundFeature, &bg = record.backgroundFeature;
        record.contrastFeature = { std::hypot(fg[0] - bg[0], fg[1] - bg[1]), std::abs(fg[2] - bg[2]), fg[2] };
        info.lines.append(record);
    }
    return info;
}

} // namespace ZorOcr
