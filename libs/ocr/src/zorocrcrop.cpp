#include "zorocrcrop_p.h"
#include "zorocrimage_p.h"

#include <opencv2/imgproc.hpp>

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZorOcr {

namespace {

// The packed crops go to a recogniser that reads small text: a light
// compression keeps the strokes sharp.
constexpr int kCropJpegQuality = 95;

// The plan's warp (cubic, the cut's edges repeated), before the turn.
void warpTextCrop(const cv::Mat &image, const TextCropPlan &plan, cv::Mat &warped)
{
    const cv::Point2f target[4] = { { 0, 0 },
                                    { float(plan.size.width), 0 },
                                    { float(plan.size.width), float(plan.size.height) },
                                    { 0, float(plan.size.height) } };
    cv::warpPerspective(image(plan.source), warped, cv::getPerspectiveTransform(plan.corners, target), plan.size,
                        cv::INTER_CUBIC, cv::BORDER_REPLICATE);
}

} // namespace

bool planTextCrop(const cv::Mat &image, const TextBox &box, int targetHeight, bool scaleAlways, bool rotateTall,
                  bool rotateAlways, TextCropPlan &plan)
{
    if (image.empty() || box.size() < 4)
        return false;
    cv::Point corners[4];
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        corners[i] = cv::Point(roundHalfAway(box.at(i).x()), roundHalfAway(box.at(i).y()));
        minX = i == 0 ? corners[i].x : std::min(minX, corners[i].x);
        minY = i == 0 ? corners[i].y : std::min(minY, corners[i].y);
        maxX = i == 0 ? corners[i].x : std::max(maxX, corners[i].x);
        maxY = i == 0 ? corners[i].y : std::max(maxY, corners[i].y);
    }
    const int left = std::max(0, minX), top = std::max(0, minY);
    const int right = std::min(image.cols - 1, maxX), bottom = std::min(image.rows - 1, maxY);
    if (right - left <= 0 || bottom - top <= 0)
        return false;
    plan.source = cv::Rect(left, top, right - left, bottom - top);
    for (int i = 0; i < 4; ++i)
        plan.corners[i] = cv::Point2f(float(corners[i].x - left), float(corners[i].y - top));

    const int w = int(cv::norm(plan.corners[0] - plan.corners[1]));
    const int h = int(cv::norm(plan.corners[0] - plan.corners[3]));
    if (w < 1 || h < 1)
        return false;
    int outWidth = w, outHeight = h;
    if (targetHeight != 0 && (targetHeight < h || scaleAlways)) {
        const float s = float(targetHeight) / float(h);
        outWidth = roundHalfAway(double(float(w) * s));
        outHeight = roundHalfAway(double(float(h) * s));
    }
    if (outWidth < 1 || outHeight < 1)
        return false;
    plan.size = cv::Size(outWidth, outHeight);
    plan.turned = rotateAlways || (rotateTall && outHeight >= 1.5 * outWidth);
    return true;
}

bool TextCropPlan::upright() const
{
    return !turned && corners[0].y == corners[1].y && corners[2].y == corners[3].y && corners[0].x == corners[3].x
        && corners[1].x == corners[2].x;
}


cv::Size getTextImageSize(const cv::Mat &image, const TextBox &box, int targetHeight, bool scaleAlways,
                          bool rotateTall, bool rotateAlways)
{
    TextCropPlan plan;
    if (!planTextCrop(image, box, targetHeight, scaleAlways, rotateTall, rotateAlways, plan))
        return cv::Size();
    return plan.turned ? cv::Size(plan.size.height, plan.size.width) : plan.size;
}

cv::Mat getTextImage(const cv::Mat &image, const TextBox &box, int targetHeight, bool scaleAlways, bool rotateTall,
                     bool rotateAlways)
{
    TextCropPlan plan;
    if (!planTextCrop(image, box, targetHeight, scaleAlways, rotateTall, rotateAlways, plan))
        return cv::Mat();
    cv::Mat warped;
    warpTextCrop(image, plan, warped);
    if (plan.turned) {
        cv::Mat turned;
        cv::rotate(warped, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
        return turned;
    }
    return warped;
}

QByteArray packTextBoxImagesB64(const cv::Mat &image, const TextBoxList &boxes, int targetHeight, bool scaleAlways)
{
    QByteArray packed;
    for (const TextBox &box : boxes) {
        const cv::Mat crop = getTextImage(image, box, targetHeight, scaleAlways, true, false);
        // An empty crop has nothing to encode (the encoder would throw): skip the box.
        if (crop.empty())
            continue;
        // Qt's JPEG writer: the crop already holds Qt's channel order.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        if (!buffer.open(QIODevice::WriteOnly) || !toQImage(crop).save(&buffer, "JPG", kCropJpegQuality))
            continue;
        if (!packed.isEmpty())
            packed.append('|');
        packed.append(jpeg.toBase64());
    }
    return packed;
}

} // namespace ZorOcr
