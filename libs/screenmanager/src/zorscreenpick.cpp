#include "zorscreenpick.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

int ZorAreaHoldingMost(const QList<QRect> &areas, const QRect &rect)
{
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect common = areas.at(i).intersected(rect);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0)
        return best;
    // Inclusive edges: the centre of a 1-pixel rectangle is that pixel.
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    int bestDistance = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect &g = areas.at(i);
        const int x = qBound(g.left(), centre.x(), g.right());
        const int y = qBound(g.top(), centre.y(), g.bottom());
        const int distance = std::abs(x - centre.x()) + std::abs(y - centre.y());
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QScreen *ZorQScreenHoldingMost(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> areas;
    for (const QScreen *screen : screens)
        areas << screen->geometry();
    const int index = ZorAreaHoldingMost(areas, rect);
    return index >= 0 ? screens.at(index) : nullptr;
}
