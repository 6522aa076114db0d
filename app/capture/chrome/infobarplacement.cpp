#include "infobarplacement.h"

#include "zorscreenmanager.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace InfoBarPlacement {

namespace {

// Limits a top-left so that a rectangle of `size` fits on the screen; the
// left and top edges win when the screen is smaller.
QPoint limitInto(QPoint topLeft, const QSize &size, const QRect &screen)
{
    topLeft.setX(std::max(std::min(topLeft.x(), screen.right() - size.width() + 1), screen.left()));
    topLeft.setY(std::max(std::min(topLeft.y(), screen.bottom() - size.height() + 1), screen.top()));
    return topLeft;
}

int inset(double pixelRatio)
{
    return qRound(8 * pixelRatio);
}

// A column covering the selection moves inside it, against one inner edge.
QPoint insideRule(QPoint topLeft, const ColumnInput &in)
{
    const QRect column(topLeft, in.size);
    if (!column.intersects(in.shot))
        return topLeft;
    const int gap = inset(in.pixelRatio);
    const int x = (in.editing && in.leftInside) ? in.shot.left() + gap : in.shot.right() - gap - in.size.width() + 1;
    const int y = std::max(in.shot.top() + gap, std::min(topLeft.y(), in.shot.bottom() - gap - in.size.height() + 1));
    return limitInto(QPoint(x, y), in.size, in.screen);
}

qint64 overlapArea(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QPoint infoBarTopLeft(const QRect &shot, const QSize &size, double gap, const QRect &screen, const QRect &avoid)
{
    const int w = size.width();
    const int h = size.height();
    const QPoint candidates[] = {
        {shot.left(), shot.top() - int(h + gap)},
        {shot.left() - int(w + gap), shot.top()},
        {shot.right() + int(gap), shot.top()},
        {shot.left(), shot.bottom() + int(gap)},
    };
    for (const QPoint &candidate : candidates) {
        const QRect rect(candidate, size);
        if (screen.contains(rect) && !(avoid.isValid() && rect.intersects(avoid)))
            return candidate;
    }
    return shot.topLeft();
}

ColumnSide columnSide(const ColumnInput &in)
{
    const int edge = qRound(in.gap) + inset(in.pixelRatio);
    const int roomRight = in.screen.right() - (in.shot.right() + edge) + 1;
    const int roomLeft = in.shot.left() - edge - in.screen.left();
    const int w = in.size.width();
    if (roomRight >= w + in.panelWidth)
        return ColumnSide::Right;
    if (roomLeft >= w + in.panelWidth)
        return ColumnSide::Left;
    if (roomRight >= w)
        return ColumnSide::Right;
    if (roomLeft >= w)
        return ColumnSide::Left;
    return ColumnSide::RightFallback;
}

ColumnPlacement placeColumn(const ColumnInput &in)
{
    ColumnPlacement out;
    out.side = columnSide(in);
    const int edge = qRound(in.gap) + inset(in.pixelRatio);
    const int x = out.side == ColumnSide::Left ? in.shot.left() - edge - in.size.width() : in.shot.right() + edge;
    QPoint topLeft = limitInto(QPoint(x, in.shot.top() - inset(in.pixelRatio) / 2), in.size, in.screen);
    topLeft = insideRule(topLeft, in);
    if (in.markBar.isValid() && QRect(topLeft, in.size).intersects(in.markBar))
        topLeft.setY(columnTopClearOf(QRect(topLeft, in.size), in.markBar, in.screen, qRound(in.gap)));
    out.topLeft = insideRule(topLeft, in);
    return out;
}

int columnTopClearOf(const QRect &column, const QRect &markBar, const QRect &screen, int gap)
{
    const int h = column.height();
    const int lo = screen.top();
    const int hi = screen.bottom() - h + 1;
    auto limited = [lo, hi](int y) { return std::max(std::min(y, hi), lo); };
    auto misses = [&](int y) { return !column.translated(0, y - column.top()).intersects(markBar); };

    const int above = limited(markBar.top() - gap - h);
    if (misses(above))
        return above;
    const int below = limited(markBar.bottom() + gap + 1);
    if (misses(below))
        return below;
    const int k = column.top();
    for (int d = 1; d <= std::max(k - lo, hi - k); ++d) {
        if (k - d >= lo && misses(k - d))
            return k - d;
        if (k + d <= hi && misses(k + d))
            return k + d;
    }
    if (lo > hi)
        return k;
    int best = k;
    qint64 bestArea = std::numeric_limits<qint64>::max();
    for (int y = lo; y <= hi; ++y) {
        const qint64 area = overlapArea(column.translated(0, y - k), markBar);
        if (area < bestArea) {
            bestArea = area;
            best = y;
        }
        if (area == 0)
            break;
    }
    return best;
}

bool columnLeftInsideForCursor(const QRect &column, const QRect &shot, const QPoint &cursor, double pixelRatio,
                               bool leftInside)
{
    if (!column.isValid() || !column.intersects(shot))
        return leftInside;
    const int margin = qRound(80 * pixelRatio);
    if (!column.adjusted(-margin, -margin, margin, margin).contains(cursor))
        return leftInside;
    return cursor.x() >= (shot.left() + shot.right()) / 2;
}

QRect placementScreen(const QRect &selection)
{
    if (!ZorScreenManager::isInited())
        return QRect();
    const ZorScreen screen = ZorScreenManager::instance()->screenHoldingMost(selection);
    return screen ? screen.geometry() : QRect();
}

} // namespace InfoBarPlacement
