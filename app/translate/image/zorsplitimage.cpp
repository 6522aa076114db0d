#include "zorsplitimage.h"

#include <cstdlib>
#include <limits>

namespace {

// How much row y differs from row y - 1.
qint64 rowDifference(const QImage &image, int y)
{
    const auto *above = reinterpret_cast<const QRgb *>(image.constScanLine(y - 1));
    const auto *below = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    qint64 sum = 0;
    for (int x = 0; x < image.width(); ++x) {
        sum += std::abs(qRed(above[x]) - qRed(below[x])) + std::abs(qGreen(above[x]) - qGreen(below[x]))
            + std::abs(qBlue(above[x]) - qBlue(below[x])) + std::abs(qAlpha(above[x]) - qAlpha(below[x]));
    }
    return sum;
}

// The quietest boundary in [from, to]; on a tie the one nearest to target.
int quietestBoundary(const QImage &image, int from, int to, int target)
{
    int best = target;
    qint64 bestDifference = std::numeric_limits<qint64>::max();
    for (int y = from; y <= to; ++y) {
        const qint64 difference = rowDifference(image, y);
        if (difference < bestDifference
            || (difference == bestDifference && std::abs(y - target) < std::abs(best - target))) {
            best = y;
            bestDifference = difference;
        }
    }
    return best;
}

} // namespace

QVector<QImage> SplitImage(const QImage &image, SplitDirection direction, int length, double ratio)
{
    if (image.isNull() || direction != SplitDirection::Vertical || length <= 0 || image.height() <= length)
        return {};
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const int reach = qMax(0, int(length * ratio));
    QVector<QImage> strips;
    int top = 0;
    while (image.height() - top > length) {
        const int target = top + length;
        const int cut = quietestBoundary(pixels, qMax(top + 1, target - reach), qMin(image.height() - 1, target + reach),
                                         target);
        strips.append(image.copy(0, top, image.width(), cut - top));
        top = cut;
    }
    strips.append(image.copy(0, top, image.width(), image.height() - top));
    return strips;
}
