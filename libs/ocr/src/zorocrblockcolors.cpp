#include "zorocrimage_p.h"
#include "zorocrlab_p.h"
#include "zorocrlayout_p.h"

#include <QPolygonF>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace ZorOcr {

namespace {

std::vector<cv::Point> toRoiPolygon(const TextBox &box, const cv::Rect &region)
{
    std::vector<cv::Point> points;
    for (const QPointF &p : box)
        points.emplace_back(roundHalfAway(p.x()) - region.x, roundHalfAway(p.y()) - region.y);
    return points;
}

void fillBox(cv::Mat &mask, const TextBox &box, const cv::Rect &region)
{
    const std::vector<std::vector<cv::Point>> polygon{ toRoiPolygon(box, region) };
    cv::fillPoly(mask, polygon, cv::Scalar(255), cv::LINE_8);
}

std::array<std::uint8_t, 3> labOfPixel(const uchar *pixel, int channels)
{
    return channels == 1 ? labOfRgb8(pixel[0], pixel[0], pixel[0]) : labOfRgb8(pixel[0], pixel[1], pixel[2]);
}

double linearised(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor contrastFallback(const QColor &background)
{
    const double y = 0.2126 * linearised(background.red() / 255.0) + 0.7152 * linearised(background.green() / 255.0)
                   + 0.0722 * linearised(background.blue() / 255.0);
    return (y + 0.05) / 0.05 >= 1.05 / (y + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

QRectF boxBounds(const TextBox &box)
{
    return QPolygonF(box).boundingRect();
}

} // namespace

namespace LayoutDetail {

QColor DominantColorInMask(const cv::Mat &image, const cv::Rect &region, const cv::Mat &mask)
{
    if (image.empty() || image.depth() != CV_8U || mask.empty() || cv::countNonZero(mask) == 0)
        return QColor();
    const int channels = image.channels();
    if (channels != 1 && channels != 3 && channels != 4)
        return QColor();
    struct Bin
    {
        qint64 count = 0;
        qint64 sums[3] = { 0, 0, 0 };
    };
    std::vector<Bin> bins(512);
    const cv::Mat roi = image(region);
    for (int y = 0; y < roi.rows; ++y) {
        const uchar *row = roi.ptr<uchar>(y);
        for (int x = 0; x < roi.cols; ++x) {
            if (!mask.at<uchar>(y, x))
                continue;
            int c[3];
            if (channels == 1) {
                c[0] = c[1] = c[2] = row[x];
            } else {
                for (int k = 0; k < 3; ++k)
                    c[k] = row[x * channels + k];
            }
            Bin &bin = bins[size_t((c[0] >> 5) * 64 + (c[1] >> 5) * 8 + (c[2] >> 5))];
            ++bin.count;
            for (int k = 0; k < 3; ++k)
                bin.sums[k] += c[k];
        }
    }
    const auto best = std::max_element(bins.begin(), bins.end(), [](const Bin &a, const Bin &b) { return a.count < b.count; });
    if (best->count == 0)
        return QColor();
    return QColor(int(best->sums[0] / best->count), int(best->sums[1] / best->count), int(best->sums[2] / best->count));
}

} // namespace LayoutDetail

QColor ResolveOuterRingBackgroundColor(const cv::Mat &image, const TextBox &blockBox, const QVector<int> &group,
                                       const QVector<ParagraphLineRecord> &lines)
{
    if (image.empty() || blockBox.size() <= 2)
        return QColor();
    double sum = 0.0;
    int count = 0;
    for (int index : group) {
        if (index >= 0 && index < lines.size() && lines.at(index).shortEdge > 1e-6f) {
            sum += lines.at(index).shortEdge;
            ++count;
        }
    }
    const int w = count > 0 ? std::clamp(roundHalfAway(sum / count * 0.25), 2, 12) : 2;
    const QRectF bounds = boxBounds(blockBox);
    const cv::Rect wanted(int(std::floor(bounds.x())) - w, int(std::floor(bounds.y())) - w,
                          int(std::ceil(bounds.width())) + 2 * w + 1, int(std::ceil(bounds.height())) + 2 * w + 1);
    const cv::Rect region = wanted & cv::Rect(0, 0, image.cols, image.rows);
    if (region.empty())
        return QColor();
    cv::Mat blockMask = cv::Mat::zeros(region.size(), CV_8UC1);
    fillBox(blockMask, blockBox, region);
    cv::Mat ring;
    cv::dilate(blockMask, ring, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * w + 1, 2 * w + 1)),
               cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    ring -= blockMask;
    cv::Mat textMask = cv::Mat::zeros(region.size(), CV_8UC1);
    const QRectF regionRect(region.x, region.y, region.width, region.height);
    for (const ParagraphLineRecord &line : lines) {
        if (line.box.size() > 2 && boxBounds(line.box).intersects(regionRect))
            fillBox(textMask, line.box, region);
    }
    cv::dilate(textMask, textMask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    ring.setTo(0, textMask);
    return LayoutDetail::DominantColorInMask(image, region, ring);
}

QColor ResolveBlockForegroundColor(const cv::Mat &image, const TextBox &blockBox, const QVector<int> &group,
                                   const QVector<ParagraphLineRecord> &lines, const QColor &background)
{
    if (!background.isValid())
        return QColor();
    const QColor fallback = contrastFallback(background);
    if (image.empty() || blockBox.size() <= 2 || group.isEmpty())
        return fallback;
    const QRectF bounds = boxBounds(blockBox);
    const cv::Rect wanted(int(std::floor(bounds.x())), int(std::floor(bounds.y())), int(std::ceil(bounds.width())) + 1,
                          int(std::ceil(bounds.height())) + 1);
    const cv::Rect region = wanted & cv::Rect(0, 0, image.cols, image.rows);
    if (region.empty())
        return fallback;
    cv::Mat lineMask = cv::Mat::zeros(region.size(), CV_8UC1);
    for (int index : group) {
        if (index >= 0 && index < lines.size() && lines.at(index).box.size() > 2)
            fillBox(lineMask, lines.at(index).box, region);
    }
    if (cv::countNonZero(lineMask) == 0)
        return fallback;
    const int channels = image.channels();
    if (image.depth() != CV_8U || (channels != 1 && channels != 3 && channels != 4))
        return fallback;
    // Each distance worked out again instead of kept: a block of a long
    // screenshot is as large as the page. A text's pixels come in few
    // colours (its ink, its edges, the background), so the distances of the
    // last colours seen are kept by colour.
    const std::array<std::uint8_t, 3> bg = labOfRgb8(std::uint8_t(background.red()), std::uint8_t(background.green()),
                                                     std::uint8_t(background.blue()));
    struct Known
    {
        std::uint32_t colour = 0xffffffffu;
        double distance = 0.0;
    };
    std::vector<Known> known(4096);
    const auto distanceOf = [&](const uchar *pixel) {
        const std::uint32_t colour = channels == 1 ? std::uint32_t(pixel[0]) * 0x10101u
                                                   : (std::uint32_t(pixel[0]) << 16) | (std::uint32_t(pixel[1]) << 8) | pixel[2];
        Known &slot = known[((colour * 2654435761u) >> 20) & 4095u];
        if (slot.colour != colour) {
            const std::array<std::uint8_t, 3> p = labOfPixel(pixel, channels);
            const double dl = (double(p[0]) - bg[0]) / 2.55, da = double(p[1]) - bg[1], db = double(p[2]) - bg[2];
            slot = { colour, std::sqrt(dl * dl + da * da + db * db) };
        }
        return slot.distance;
    };
    const auto forEachLinePixel = [&](const std::function<void(uchar &, double)> &visit) {
        for (int y = 0; y < region.height; ++y) {
            const uchar *row = image.ptr<uchar>(region.y + y) + size_t(region.x) * size_t(channels);
            uchar *mask = lineMask.ptr<uchar>(y);
            for (int x = 0; x < region.width; ++x) {
                if (mask[x])
                    visit(mask[x], distanceOf(row + size_t(x) * size_t(channels)));
            }
        }
    };
    double largest = 0.0;
    forEachLinePixel([&largest](uchar &, double d) { largest = std::max(largest, d); });
    if (largest < 8.0)
        return fallback;
    const double cut = std::max(0.6 * largest, 8.0);
    // The line mask becomes the text mask: line pixels far enough from the background.
    forEachLinePixel([cut](uchar &mask, double d) { mask = d >= cut ? 255 : 0; });
    const cv::Mat &textMask = lineMask;
    if (cv::countNonZero(textMask) <= 2)
        return fallback;
    const QColor colour = LayoutDetail::DominantColorInMask(image, region, textMask);
    return colour.isValid() ? colour : fallback;
}

} // namespace ZorOcr
