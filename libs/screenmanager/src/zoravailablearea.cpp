#include "zoravailablearea_p.h"

#include <QScreen>
#include <qpa/qplatformscreen.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A hair of slack so that an edge a ratio divides exactly is kept.
constexpr double kSlack = 1e-6;

} // namespace

QRect zorLogicalInside(const QRect &native, const QPoint &nativeOrigin, const QPoint &logicalOrigin, double ratio)
{
    if (native.isEmpty() || !(ratio > 0))
        return QRect();
    const auto first = [ratio](int value, int from, int to) {
        return to + int(std::ceil((value - from) / ratio - kSlack));
    };
    const auto end = [ratio](int value, int from, int to) {
        return to + int(std::floor((value - from) / ratio + kSlack));
    };
    // Qt places a window's corner and sizes it each rounded on its own:
    // both rounded up may end a pixel further than the exact edge.
    const auto span = [&](int value, int length, int from, int to) {
        const int start = first(value, from, to);
        int size = end(value + length, from, to) - start;
        while (size > 0 && from + qRound((start - to) * ratio) + qRound(size * ratio) > value + length)
            --size;
        return std::make_pair(start, std::max(size, 0));
    };
    const auto [left, width] = span(native.x(), native.width(), nativeOrigin.x(), logicalOrigin.x());
    const auto [top, height] = span(native.y(), native.height(), nativeOrigin.y(), logicalOrigin.y());
    return QRect(left, top, width, height);
}

QRect zorAvailableInside(QScreen *screen)
{
    if (!screen)
        return QRect();
    const QPlatformScreen *platform = screen->handle();
    if (!platform)
        return screen->availableGeometry();
    const QRect inside = zorLogicalInside(platform->availableGeometry(), platform->geometry().topLeft(),
                                          screen->geometry().topLeft(), screen->devicePixelRatio());
    return inside.isEmpty() ? screen->availableGeometry() : inside;
}
