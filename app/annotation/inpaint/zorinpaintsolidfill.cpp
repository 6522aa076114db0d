#include "zorcolordifference.h"
#include "zorinpaint.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdlib>
#include <map>
#include <set>

namespace ZorInpaint {

namespace {

using Colour = std::array<uchar, 3>; // blue, green, red as stored

Colour colourAt(const cv::Mat &image, int x, int y)
{
    const cv::Vec3b &pixel = image.at<cv::Vec3b>(y, x);
    return {pixel[0], pixel[1], pixel[2]};
}

// Close enough to count as the same background colour: a small summed
// channel difference first (cheap), then an invisible CIEDE2000 difference.
bool sameBackground(const Colour &a, const Colour &b)
{
    const int l1 = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    if (l1 > 30)
        return false;
    const double rgbA[3] = {double(a[2]), double(a[1]), double(a[0])};
    const double rgbB[3] = {double(b[2]), double(b[1]), double(b[0])};
    return Cie2000Comparison(rgbA, rgbB) < 1.0;
}

} // namespace

cv::Mat SolidFillDetector::generateValidMask() const
{
    const cv::Mat none = cv::Mat::zeros(image.size(), CV_8UC1);
    if (image.empty() || mask.empty() || image.size() != mask.size())
        return none;
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat maskCopy = mask.clone();

    std::vector<uchar> maskedGrey;
    for (int y = 0; y < maskCopy.rows; ++y) {
        for (int x = 0; x < maskCopy.cols; ++x) {
            if (maskCopy.at<uchar>(y, x))
                maskedGrey.push_back(grey.at<uchar>(y, x));
        }
    }
    if (maskedGrey.empty())
        return none;
    cv::Mat row(1, int(maskedGrey.size()), CV_8UC1, maskedGrey.data());
    cv::Mat ignored;
    const double threshold = cv::threshold(row, ignored, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::Mat binary;
    cv::threshold(grey, binary, threshold, 255, cv::THRESH_BINARY);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(maskCopy, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    if (contours.empty())
        return none;
    const std::vector<cv::Point> &edge = contours.front();
    int light = 0;
    int dark = 0;
    for (const cv::Point &point : edge)
        (binary.at<uchar>(point) == 255 ? light : dark)++;
    const double share = double(light) / double(light + dark);
    if (std::max(share, 1.0 - share) <= 0.9)
        return none;

    const uchar dominant = light > dark ? 255 : 0;
    std::set<Colour> boundary;
    for (const cv::Point &point : edge) {
        if (binary.at<uchar>(point) == dominant)
            boundary.insert(colourAt(image, point.x, point.y));
    }

    std::set<Colour> matching;
    std::map<Colour, bool> seen;
    for (int y = 0; y < maskCopy.rows; ++y) {
        for (int x = 0; x < maskCopy.cols; ++x) {
            if (!maskCopy.at<uchar>(y, x))
                continue;
            const Colour colour = colourAt(image, x, y);
            auto known = seen.find(colour);
            if (known == seen.end()) {
                bool match = boundary.count(colour) > 0;
                for (auto it = boundary.begin(); !match && it != boundary.end(); ++it)
                    match = sameBackground(*it, colour);
                known = seen.emplace(colour, match).first;
            }
            if (known->second)
                matching.insert(colour);
        }
    }
    matching.insert(boundary.begin(), boundary.end());

    cv::Mat valid = none.clone();
    for (int y = 0; y < maskCopy.rows; ++y) {
        for (int x = 0; x < maskCopy.cols; ++x) {
            if (maskCopy.at<uchar>(y, x) == 255 && matching.count(colourAt(image, x, y)))
                valid.at<uchar>(y, x) = 255;
        }
    }
    return valid;
}

} // namespace ZorInpaint
