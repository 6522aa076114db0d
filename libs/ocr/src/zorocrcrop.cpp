#include "zorocrcrop_p.h"
#include "zorocrimage_p.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZorOcr {

cv::Mat getTextImage(const cv::Mat &image, const TextBox &box, int targetHeight, bool scaleAlways, bool rotateTall,
                     bool rotateAlways)
{
    if (image.empty() || box.size() < 4)
        return cv::Mat();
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
        return cv::Mat();
    const cv::Mat sub = image(cv::Rect(left, top, right - left, bottom - top));
    cv::Point2f moved[4];
    for (int i = 0; i < 4; ++i)
        moved[i] = cv::Point2f(float(corners[i].x - left), float(corners[i].y - top));

    const int w = int(cv::norm(moved[0] - moved[1]));
    const int h = int(cv::norm(moved[0] - moved[3]));
    if (w < 1 || h < 1)
        return cv::Mat();
    int outWidth = w, outHeight = h;
    if (targetHeight != 0 && (targetHeight < h || scaleAlways)) {
        const float s = float(targetHeight) / float(h);
        outWidth = roundHalfAway(double(float(w) * s));
        outHeight = roundHalfAway(double(float(h) * s));
    }
    if (outWidth < 1 || outHeight < 1)
        return cv::Mat();
    const cv::Point2f target[4] = { { 0, 0 }, { float(outWidth), 0 }, { float(outWidth), float(outHeight) },
                                    { 0, float(outHeight) } };
    cv::Mat warped;
    cv::warpPerspective(sub, warped, cv::getPerspectiveTransform(moved, target), cv::Size(outWidth, outHeight),
                        cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    if (rotateAlways || (rotateTall && warped.rows >= 1.5 * warped.cols)) {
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
        cv::Mat swapped = crop;
        if (crop.channels() == 3)
            cv::cvtColor(crop, swapped, cv::COLOR_BGR2RGB);
        std::vector<uchar> jpeg;
        if (!cv::imencode(".jpg", swapped, jpeg))
            continue;
        if (!packed.isEmpty())
            packed.append('|');
        packed.append(QByteArray(reinterpret_cast<const char *>(jpeg.data()), int(jpeg.size())).toBase64());
    }
    return packed;
}

} // namespace ZorOcr
