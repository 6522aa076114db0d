#include "zorocrrefine_p.h"
#include "zorocrimage_p.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace ZorOcr {

namespace {

double norm(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

// First index of a run of at least `run` consecutive entries >= threshold, scanning up or down.
int firstRunStart(const cv::Mat &sums, int threshold, int run)
{
    int length = 0;
    for (int i = 0; i < sums.rows; ++i) {
        length = sums.at<int>(i) >= threshold ? length + 1 : 0;
        if (length >= run)
            return i - run + 1;
    }
    return -1;
}

int lastRunEnd(const cv::Mat &sums, int threshold, int run)
{
    int length = 0;
    for (int i = sums.rows - 1; i >= 0; --i) {
        length = sums.at<int>(i) >= threshold ? length + 1 : 0;
        if (length >= run)
            return i + run; // one past the run's last row
    }
    return -1;
}

// The ink band around the middle row: bounded by the first gap of `gap` thin rows each way.
void middleBand(const cv::Mat &rows, int threshold, int gap, int &top, int &bottom)
{
    const int middle = rows.rows / 2;
    top = 0;
    int length = 0;
    for (int y = middle - 1; y >= 0; --y) {
        length = rows.at<int>(y) < threshold ? length + 1 : 0;
        if (length >= gap) {
            top = y + gap;
            break;
        }
    }
    bottom = rows.rows;
    length = 0;
    for (int y = middle + 1; y < rows.rows; ++y) {
        length = rows.at<int>(y) < threshold ? length + 1 : 0;
        if (length >= gap) {
            bottom = y - gap + 1;
            break;
        }
    }
}

} // namespace

void RefineBoxByProjection(const cv::Mat &image, TextBox &box, TextDirection direction, double marginAlong,
                           double marginAcross)
{
    if (image.empty() || box.size() != 4)
        return;
    const QPointF p0 = box.at(0), p1 = box.at(1), p2 = box.at(2), p3 = box.at(3);
    bool vertical = direction == Vertical;
    if (direction == Mixed) {
        const QPointF e1 = p1 - p0, e3 = p3 - p0;
        const QPointF longer = norm(e1) >= norm(e3) ? e1 : e3;
        vertical = std::fabs(longer.y()) > std::fabs(longer.x());
    }
    const QPointF along = vertical ? p3 - p0 : p1 - p0;
    const QPointF across = vertical ? p1 - p0 : p3 - p0;
    const double lengthAlong = norm(along), lengthAcross = norm(across);
    if (lengthAlong < 4.0 || lengthAcross < 6.0)
        return;
    const QPointF ua = along / lengthAlong, ux = across / lengthAcross;

    const double m = std::max(0.1 * lengthAcross, 2.0);
    const int pw = roundHalfAway(lengthAlong + 2 * m), ph = roundHalfAway(lengthAcross + 2 * m);
    if (pw < 8 || ph < 8)
        return;

    const QPointF c = (p0 + p2) / 2.0;
    auto toCv = [](const QPointF &p) { return cv::Point2f(float(p.x()), float(p.y())); };
    const cv::Point2f patchPoints[3] = { { 0, 0 }, { float(pw), 0 }, { 0, float(ph) } };
    const cv::Point2f imagePoints[3] = { toCv(c - (pw / 2.0) * ua - (ph / 2.0) * ux),
                                         toCv(c + (pw / 2.0) * ua - (ph / 2.0) * ux),
                                         toCv(c - (pw / 2.0) * ua + (ph / 2.0) * ux) };
    const cv::Mat patchToImage = cv::getAffineTransform(patchPoints, imagePoints);
    cv::Mat patch;
    cv::warpAffine(image, patch, patchToImage, cv::Size(pw, ph), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);

    cv::Mat grey;
    switch (patch.channels()) {
    case 4: cv::cvtColor(patch, grey, cv::COLOR_BGRA2GRAY); break;
    case 3: cv::cvtColor(patch, grey, cv::COLOR_BGR2GRAY); break;
    case 1: grey = patch; break;
    default: return;
    }
    cv::Mat binary;
    cv::threshold(grey, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);

    const double border = cv::sum(binary.rowRange(0, 3))[0] + cv::sum(binary.rowRange(ph - 3, ph))[0]
        + cv::sum(binary.colRange(0, 3))[0] + cv::sum(binary.colRange(pw - 3, pw))[0];
    if (border / std::max(1, 6 * pw + 6 * ph) > 127.5)
        cv::bitwise_not(binary, binary); // light background: make the ink 255

    cv::Mat columns, rows;
    cv::reduce(binary, columns, 0, cv::REDUCE_SUM, CV_32S);
    cv::reduce(binary, rows, 1, cv::REDUCE_SUM, CV_32S);
    columns = columns.reshape(1, pw);
    double columnMax = 0, rowMax = 0;
    cv::minMaxLoc(columns, nullptr, &columnMax);
    cv::minMaxLoc(rows, nullptr, &rowMax);
    if (columnMax <= 0 || rowMax <= 0)
        return;

    const int tC = std::max(255, int(0.05 * columnMax));
    const int tR = std::max(255, int(0.05 * rowMax));
    const int tMid = std::max(255, int(0.02 * rowMax));
    const int n = std::max(1, roundHalfAway(0.05 * lengthAcross));
    const int g = std::max(2, roundHalfAway(0.15 * lengthAcross));

    int x0 = -1, x1 = -1;
    for (int x = 0; x < pw; ++x) {
        if (columns.at<int>(x) >= tC) {
            if (x0 < 0)
                x0 = x;
            x1 = x + 1;
        }
    }
    if (x0 < 0 || x0 >= x1)
        return;
    int y0 = firstRunStart(rows, tR, n);
    int y1 = lastRunEnd(rows, tR, n);
    if (y0 < 0 || y1 < 0 || y0 >= y1)
        return;
    if (rows.at<int>(ph / 2) >= tMid) {
        int top = 0, bottom = ph;
        middleBand(rows, tMid, g, top, bottom);
        y0 = std::max(y0, top);
        y1 = std::min(y1, bottom);
        if (y0 >= y1)
            return;
    }

    const int mr = roundHalfAway(m);
    const int sA = roundHalfAway(0.1 * lengthAlong), sX = roundHalfAway(0.2 * lengthAcross);
    int startA = std::max(0, std::min(x0, mr + sA));
    int startX = std::max(0, std::min(y0, mr + sX));
    int endA = std::max(std::min(x1, pw), roundHalfAway(m + lengthAlong) - sA);
    int endX = std::max(std::min(y1, ph), roundHalfAway(m + lengthAcross) - sX);
    if (startA >= endA || startX >= endX)
        return;
    if (marginAlong > 0 || marginAcross > 0) {
        const int ea = roundHalfAway(marginAlong), ex = roundHalfAway(marginAcross);
        startA = std::max(0, startA - ea);
        endA = std::min(pw, endA + ea);
        startX = std::max(0, startX - ex);
        endX = std::min(ph, endX + ex);
    }

    const double cx = (startA + endA) / 2.0, cy = (startX + endX) / 2.0;
    const QPointF centre(patchToImage.at<double>(0, 0) * cx + patchToImage.at<double>(0, 1) * cy + patchToImage.at<double>(0, 2),
                         patchToImage.at<double>(1, 0) * cx + patchToImage.at<double>(1, 1) * cy + patchToImage.at<double>(1, 2));
    const QPointF hA = ua * ((endA - startA) / 2.0), hX = ux * ((endX - startX) / 2.0);
    TextBox refined = vertical ? TextBox{ centre - hA - hX, centre - hA + hX, centre + hA + hX, centre + hA - hX }
                               : TextBox{ centre - hA - hX, centre + hA - hX, centre + hA + hX, centre - hA + hX };
    for (QPointF &p : refined) {
        p.setX(std::clamp(p.x(), 0.0, double(image.cols - 1)));
        p.setY(std::clamp(p.y(), 0.0, double(image.rows - 1)));
    }
    box = refined;
}

void RefineTextBoxesByProjection(const cv::Mat &image, TextBoxList &boxes, TextDirection direction)
{
    for (TextBox &box : boxes)
        RefineBoxByProjection(image, box, direction, 1.0, 1.0);
}

TextBoxList ZorOcrDetSplit(cv::Mat image, DetParams params)
{
    TextBoxList boxes = ZorOcrDetSplitRaw(image.clone(), params);
    RefineTextBoxesByProjection(image, boxes, Mixed);
    return boxes;
}

} // namespace ZorOcr
