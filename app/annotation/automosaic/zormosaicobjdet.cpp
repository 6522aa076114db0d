#include "zormosaicobjdet.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ZorMosaicObjDet {

namespace {

constexpr double kPi = 3.14159265358979323846;

cv::Mat toGrey(const cv::Mat &image)
{
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image.clone();
    return grey;
}

double circularity(double area, double perimeter) { return 4.0 * kPi * area / (perimeter * perimeter); }

// Share of the area taken by its two most frequent grey levels; flat
// pictures (buttons, plain boxes) score high, photographs low.
double flatShare(const cv::Mat &image, const cv::Rect &rect)
{
    const cv::Rect inside = rect & cv::Rect(0, 0, image.cols, image.rows);
    if (inside.area() <= 0)
        return 0;
    const cv::Mat grey = toGrey(image(inside));
    int first = 0;
    int second = 0;
    getTwoPeakWindowCounts(grey, 0, first, second);
    return double(first + second) / double(grey.rows * grey.cols);
}

void eraseMarked(ObjectList *objects, const std::vector<bool> &marked)
{
    for (int i = int(objects->size()) - 1; i >= 0; --i) {
        if (marked[size_t(i)])
            objects->erase(objects->begin() + i);
    }
}

int windowSum(const cv::Mat &hist, int peak, int halfWindow, std::vector<bool> *mark)
{
    int sum = 0;
    for (int bin = peak - halfWindow; bin <= peak + halfWindow; ++bin) {
        const int clamped = std::clamp(bin, 0, 255);
        sum += int(hist.at<float>(clamped));
        if (mark)
            (*mark)[size_t(clamped)] = true;
    }
    return sum;
}

} // namespace

ObjectList detect(const DetectParams &params)
{
    if (!params.image || params.image->empty())
        return {};
    const cv::Mat image = params.image->clone();
    qDebug().noquote() << "[ZorMosaicObjDet] Shielded Rectangles Count:" << params.shieldedRects.size();
    const cv::Mat grey = toGrey(image);
    const cv::Mat edges = preprocessImage(image, &params);
    const cv::Mat cleaned = removeLongLines(edges, image);
    const ContourList contours = processContours(cleaned, grey);
    ObjectList objects = classifyAvatarAndButton(contours, image);
    refineAvatarDetection(&objects, image);
    removeOverlappingAvatars(&objects);
    removeContainedSmallRects(&objects);
    detectNicknames(&objects);
    assignObjectIDs(&objects, image);
    return objects;
}

cv::Mat preprocessImage(const cv::Mat &image, const DetectParams *params)
{
    const cv::Mat grey = toGrey(image);
    cv::Mat dilated;
    cv::dilate(grey, dilated, cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3)), cv::Point(-1, -1), 1,
               cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::Mat diff;
    cv::subtract(dilated, grey, diff);
    cv::Mat edges;
    cv::threshold(diff, edges, 10, 255, cv::THRESH_BINARY);
    if (params) {
        const cv::Rect bounds(0, 0, edges.cols, edges.rows);
        for (const cv::Rect &shielded : params->shieldedRects) {
            const cv::Rect inside = shielded & bounds;
            if (inside.width > 0 && inside.height > 0)
                edges(inside).setTo(0);
        }
    }
    return edges;
}

cv::Mat removeLongLines(const cv::Mat &edges, const cv::Mat &image)
{
    cv::Mat binary;
    edges.convertTo(binary, CV_8U, 1.0 / 255.0);
    const cv::Mat horizontal = (cv::Mat_<signed char>(3, 3) << 0, 0, 0, 1, 1, 1, 0, 0, 0);
    const cv::Mat vertical = (cv::Mat_<signed char>(3, 3) << 0, 1, 0, 0, 1, 0, 0, 1, 0);
    cv::Mat horizontalHits;
    cv::Mat verticalHits;
    cv::morphologyEx(binary, horizontalHits, cv::MORPH_HITMISS, horizontal, cv::Point(-1, -1), 1,
                     cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::morphologyEx(binary, verticalHits, cv::MORPH_HITMISS, vertical, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    cv::Mat combined;
    cv::bitwise_or(horizontalHits, verticalHits, combined);
    combined.convertTo(combined, CV_8U, 255.0);

    const double limit = (image.rows >= 801 || image.cols >= 801) ? 150.0 : 100.0;
    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(combined, lines, 1, kPi / 180.0, 50, limit, 0);
    cv::Mat mask = cv::Mat::zeros(edges.size(), CV_8U);
    for (const cv::Vec4i &line : lines) {
        const double length = std::hypot(double(line[2] - line[0]), double(line[3] - line[1]));
        if (length >= limit)
            cv::line(mask, cv::Point(line[0], line[1]), cv::Point(line[2], line[3]), cv::Scalar(255), 3, cv::LINE_8);
    }
    cv::Mat result = edges.clone();
    result.setTo(0, mask);
    return result;
}

ContourList processContours(const cv::Mat &edges, const cv::Mat &grey)
{
    ContourList contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(edges.clone(), contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    std::vector<bool> visited(contours.size(), false);
    std::vector<int> stack;
    for (int i = 0; i < int(contours.size()); ++i) {
        if (hierarchy[size_t(i)][3] < 0)
            stack.push_back(i);
    }
    // Children listed per parent once, so that the walk stays linear.
    std::vector<std::vector<int>> children(contours.size());
    for (int i = 0; i < int(contours.size()); ++i) {
        const int parent = hierarchy[size_t(i)][3];
        if (parent >= 0)
            children[size_t(parent)].push_back(i);
    }
    ContourList accepted;
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        if (visited[size_t(index)])
            continue;
        visited[size_t(index)] = true;
        bool add = false;
        bool descend = false;
        AddContour(index, contours, grey, add, descend);
        if (descend) {
            for (int child : children[size_t(index)]) {
                if (!visited[size_t(child)])
                    stack.push_back(child);
            }
        }
        if (add)
            accepted.push_back(contours[size_t(index)]);
    }
    return accepted;
}

void AddContour(int index, const ContourList &contours, const cv::Mat &grey, bool &add, bool &descend)
{
    add = false;
    descend = false;
    const Contour &contour = contours[size_t(index)];
    const cv::Rect rect = cv::boundingRect(contour);
    const double area = cv::contourArea(contour);
    cv::Point2f centre;
    float radius = 0;
    cv::minEnclosingCircle(contour, centre, radius);
    if (area < 0.05 * kPi * double(radius) * double(radius))
        return;
    if (rect.width < 3 || rect.height < 3 || area < 10)
        return;
    if (!isApproxRectangleNotCircle(contour) || area < 0.9 * double(rect.width) * double(rect.height)) {
        add = true;
        return;
    }
    // A nearly filled rectangle: look inside only when the band just inside
    // its border has one even colour.
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8U);
    cv::drawContours(mask, contours, index, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    cv::Mat eroded;
    cv::erode(mask, eroded, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    ContourList inner;
    cv::findContours(eroded, inner, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);
    if (inner.empty())
        return;
    size_t largest = 0;
    double largestArea = -1;
    for (size_t i = 0; i < inner.size(); ++i) {
        const double a = cv::contourArea(inner[i]);
        if (a > largestArea) {
            largestArea = a;
            largest = i;
        }
    }
    double sum = 0;
    double squares = 0;
    for (const cv::Point &point : inner[largest]) {
        const double value = grey.at<unsigned char>(point);
        sum += value;
        squares += value * value;
    }
    const double count = double(inner[largest].size());
    const double mean = sum / count;
    const double variance = squares / count - mean * mean;
    add = true;
    descend = variance < 80;
}

bool isApproxRectangleNotCircle(const Contour &contour)
{
    const double perimeter = cv::arcLength(contour, true);
    return circularity(cv::contourArea(contour), perimeter) <= 0.9;
}

bool isSquareOrCircle(const cv::Rect &rect, const Contour &contour)
{
    if (std::abs(double(rect.width) / double(rect.height) - 1.0) > 0.1)
        return false;
    const double perimeter = cv::arcLength(contour, true);
    return perimeter != 0 && circularity(cv::contourArea(contour), perimeter) > 0.6;
}

bool isMostlyWhite(const cv::Mat &image, int threshold, double ratio)
{
    const cv::Mat grey = image.channels() == 3 ? toGrey(image) : image;
    const int total = grey.rows * grey.cols;
    if (total <= 0)
        return false;
    cv::Mat bright;
    cv::threshold(grey, bright, threshold, 255, cv::THRESH_BINARY);
    return double(cv::countNonZero(bright)) / double(total) > ratio;
}

void getTwoPeakWindowCounts(const cv::Mat &grey, int halfWindow, int &firstCount, int &secondCount)
{
    firstCount = 0;
    secondCount = 0;
    cv::Mat hist;
    const int channels[] = {0};
    const int bins[] = {256};
    const float range[] = {0, 256};
    const float *ranges[] = {range};
    cv::calcHist(&grey, 1, channels, cv::Mat(), hist, 1, bins, ranges);
    int firstPeak = 0;
    for (int bin = 1; bin < 256; ++bin) {
        if (hist.at<float>(bin) > hist.at<float>(firstPeak))
            firstPeak = bin;
    }
    std::vector<bool> marked(256, false);
    firstCount = windowSum(hist, firstPeak, halfWindow, &marked);
    int secondPeak = -1;
    float best = -1;
    for (int bin = 0; bin < 256; ++bin) {
        if (!marked[size_t(bin)] && hist.at<float>(bin) > best) {
            best = hist.at<float>(bin);
            secondPeak = bin;
        }
    }
    if (secondPeak >= 0)
        secondCount = windowSum(hist, secondPeak, halfWindow, nullptr);
}

int horizontalDistance(const cv::Point &point, const cv::Rect &rect)
{
    if (point.y < rect.y || point.y > rect.y + rect.height)
        return INT_MAX;
    if (point.x < rect.x)
        return rect.x - point.x;
    if (point.x > rect.x + rect.width)
        return point.x - (rect.x + rect.width);
    return 0;
}

ObjectList classifyAvatarAndButton(const ContourList &contours, const cv::Mat &image)
{
    ObjectList objects;
    const cv::Rect bounds(0, 0, image.cols, image.rows);
    for (const Contour &contour : contours) {
        const cv::Rect rect = cv::boundingRect(contour) & bounds;
        if (rect.width < 3 || rect.height < 3 || cv::contourArea(contour) < 10)
            continue;
        const cv::Mat grey = toGrey(image(rect));
        if (isMostlyWhite(grey, 245, 0.8))
            continue;
        Object object;
        object.rect = rect;
        object.type = isSquareOrCircle(rect, contour) && flatShare(image, rect) <= 0.4 ? Object::Avatar
                                                                                      : Object::Button;
        objects.push_back(object);
    }
    return objects;
}

void refineAvatarDetection(ObjectList *objects, const cv::Mat &image)
{
    for (size_t a = 0; a < objects->size(); ++a) {
        if ((*objects)[a].type != Object::Avatar)
            continue;
        const cv::Rect avatar = (*objects)[a].rect;
        const int cx = avatar.x + avatar.width / 2;
        const double avatarArea = double(avatar.width) * double(avatar.height);
        for (Object &candidate : *objects) {
            if (candidate.type != Object::Button)
                continue;
            const cv::Rect &b = candidate.rect;
            const double aspect = double(b.width) / double(b.height);
            const double centreGap = std::abs(double(b.x + b.width / 2 - cx));
            const bool tests[] = {
                b.x <= cx && cx <= b.x + b.width && aspect >= 0.9 && aspect <= 1.1
                    && std::abs(avatarArea - double(b.width) * double(b.height)) / avatarArea <= 0.2,
                double(b.width) / avatar.width >= 0.9 && double(b.width) / avatar.width <= 1.1
                    && centreGap < 0.1 * avatar.width,
                double(b.height) / avatar.height >= 0.9 && double(b.height) / avatar.height <= 1.1
                    && centreGap < 0.1 * avatar.width,
            };
            for (bool passes : tests) {
                if (passes && flatShare(image, b) <= 0.8) {
                    candidate.type = Object::Avatar;
                    break;
                }
            }
        }
    }
}

double calculateOverlapArea(const cv::Rect &a, const cv::Rect &b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right - left <= 0 || bottom - top <= 0)
        return 0;
    return double(right - left) * double(bottom - top);
}

void removeOverlappingAvatars(ObjectList *objects)
{
    std::vector<bool> marked(objects->size(), false);
    for (size_t a = 0; a < objects->size(); ++a) {
        if ((*objects)[a].type != Object::Avatar)
            continue;
        for (size_t o = 0; o < objects->size(); ++o) {
            if (o == a || marked[o])
                continue;
            const cv::Rect &rect = (*objects)[o].rect;
            if (calculateOverlapArea((*objects)[a].rect, rect) > 0.5 * double(rect.width) * double(rect.height))
                marked[o] = true;
        }
    }
    eraseMarked(objects, marked);
}

void removeContainedSmallRects(ObjectList *objects)
{
    std::vector<bool> marked(objects->size(), false);
    for (size_t o = 0; o < objects->size(); ++o) {
        if ((*objects)[o].type != Object::Button)
            continue;
        const cv::Rect outer = (*objects)[o].rect;
        for (size_t i = 0; i < objects->size(); ++i) {
            if (i == o || marked[i] || (*objects)[i].type != Object::Button)
                continue;
            const cv::Rect inner = (*objects)[i].rect;
            const bool inside = inner.x >= outer.x && inner.y >= outer.y
                && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
            if (inside && inner.area() < outer.area())
                marked[i] = true;
        }
    }
    eraseMarked(objects, marked);
}

void detectNicknames(ObjectList *objects)
{
    for (size_t a = 0; a < objects->size(); ++a) {
        if ((*objects)[a].type != Object::Avatar)
            continue;
        const cv::Rect avatar = (*objects)[a].rect;
        for (Object &candidate : *objects) {
            if (candidate.type != Object::Button)
                continue;
            const cv::Rect &b = candidate.rect;
            const int py = avatar.y + avatar.height / 4;
            int left = INT_MAX;
            int right = INT_MAX;
            if (py >= b.y && py <= b.y + b.height) {
                left = horizontalDistance(cv::Point(avatar.x, py), b);
                right = horizontalDistance(cv::Point(avatar.x + avatar.width, py), b);
            }
            const int limit = b.height > avatar.height / 2.3 ? int(avatar.width / 1.5) : int(avatar.width / 2.0);
            if (left < limit || right < limit)
                candidate.type = Object::Nickname;
        }
    }
}

void calculatePerceptualHash(const cv::Mat &image, const cv::Rect &rect, unsigned char *hash)
{
    std::fill(hash, hash + 64, 0);
    const cv::Rect inside = rect & cv::Rect(0, 0, image.cols, image.rows);
    if (inside.width <= 0 || inside.height <= 0)
        return;
    const cv::Mat grey = toGrey(image(inside));
    cv::Mat small;
    cv::resize(grey, small, cv::Size(32, 32), 0, 0, cv::INTER_LINEAR);
    cv::Mat floats;
    small.convertTo(floats, CV_32F);
    cv::Mat coefficients;
    cv::dct(floats, coefficients);
    std::vector<float> low;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            if (i || j)
                low.push_back(coefficients.at<float>(i, j));
        }
    }
    std::sort(low.begin(), low.end());
    const float median = low[31];
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            if (i || j)
                hash[8 * i + j] = coefficients.at<float>(i, j) > median ? 1 : 0;
        }
    }
}

int calculateHammingDistance(const unsigned char *a, const unsigned char *b)
{
    int distance = 0;
    for (int i = 0; i < 64; ++i)
        distance += a[i] != b[i] ? 1 : 0;
    return distance;
}

void assignObjectIDs(ObjectList *objects, const cv::Mat &image)
{
    for (Object &object : *objects)
        calculatePerceptualHash(image, object.rect, object.hash.data());
    int next = 1;
    for (size_t q = 0; q < objects->size(); ++q) {
        Object &current = (*objects)[q];
        const int limit = current.type == Object::Avatar ? 13 : 5;
        current.id = 0;
        for (size_t r = 0; r < objects->size(); ++r) {
            const Object &other = (*objects)[r];
            if (r == q || other.type != current.type || other.id == 0)
                continue;
            if (calculateHammingDistance(current.hash.data(), other.hash.data()) < limit) {
                current.id = other.id;
                break;
            }
        }
        if (current.id == 0)
            current.id = next++;
    }
}

} // namespace ZorMosaicObjDet
