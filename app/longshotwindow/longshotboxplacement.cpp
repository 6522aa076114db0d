#include "longshotboxplacement.h"

#include <algorithm>

namespace {

// The box at topLeft moved into the screen (its top left wins when the box
// is larger than the screen).
QRect insideScreen(const QSize &box, const QRect &screen, const QPoint &topLeft)
{
    const int x = std::max(screen.left(), std::min(topLeft.x(), screen.right() + 1 - box.width()));
    const int y = std::max(screen.top(), std::min(topLeft.y(), screen.bottom() + 1 - box.height()));
    return QRect(QPoint(x, y), box);
}

// The box centred on area.
QPoint centredOn(const QSize &box, const QRect &area)
{
    return QPoint(area.x() + (area.width() - box.width()) / 2, area.y() + (area.height() - box.height()) / 2);
}

// The four places touching area on its outside, centred along the side.
QVector<QPoint> besides(const QSize &box, const QRect &area, int gap)
{
    const QPoint centre = centredOn(box, area);
    return {QPoint(area.right() + 1 + gap, centre.y()), QPoint(area.left() - gap - box.width(), centre.y()),
            QPoint(centre.x(), area.bottom() + 1 + gap), QPoint(centre.x(), area.top() - gap - box.height())};
}

long long overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : (long long)common.width() * common.height();
}

} // namespace

QPoint longShotBoxPosition(const QSize &box, const QRect &screen, const QVector<QRect> &keepClear)
{
    constexpr int kGap = 12;
    QVector<QRect> areas;
    QRect all;
    for (const QRect &area : keepClear) {
        if (!area.isEmpty()) {
            areas << area;
            all = all.united(area);
        }
    }
    QVector<QPoint> candidates{centredOn(box, screen)};
    if (!all.isEmpty())
        candidates << besides(box, all, kGap);
    for (const QRect &area : areas)
        candidates << besides(box, area, kGap);

    // Compared area by area, the more important first.
    QRect best;
    QVector<long long> bestCost;
    for (const QPoint &candidate : candidates) {
        const QRect placed = insideScreen(box, screen, candidate);
        QVector<long long> cost;
        for (const QRect &area : areas)
            cost << overlap(placed, area);
        if (best.isNull() || cost < bestCost) {
            best = placed;
            bestCost = cost;
        }
    }
    return best.topLeft();
}
