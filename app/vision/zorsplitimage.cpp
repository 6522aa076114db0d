#include "zorsplitimage.h"

#include <cmath>

QList<QImage> SplitImage(const QImage &image, int direction, int maxBand, double overlap)
{
    QList<QImage> bands;
    if (image.isNull() || maxBand < 1 || overlap < 0.0 || overlap >= 1.0)
        return bands;
    const bool vertical = direction == int(ZorSplitDirection::Vertical);
    const int length = vertical ? image.height() : image.width();
    const int step = std::max(1, maxBand - int(std::lround(maxBand * overlap)));
    for (int start = 0;; start += step) {
        const int end = std::min(length, start + maxBand);
        bands.append(vertical ? image.copy(0, start, image.width(), end - start)
                              : image.copy(start, 0, end - start, image.height()));
        if (end >= length)
            break;
    }
    return bands;
}
