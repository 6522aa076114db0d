#include "zorocrgeometry_p.h"
#include "zorocrtext.h"

#include <algorithm>
#include <functional>

// Reading regions by a recursive XY cut that only ever cuts through a column
// gutter: rows of text that merely stand side by side (forms, toolbars, two
// labels on one line) stay together and are read across.

namespace ZorOcr {

namespace {

// A side of a gutter is a column of text when it holds this many stacked
// lines, whose median length is this many line heights.
constexpr int kColumnMinLines = 3;
constexpr double kColumnMinLengthInHeights = 4.0;
// The gutter must be at least a line height wide and this many times the
// column's typical gap between stacked lines.
constexpr double kGutterOverRowGap = 2.0;

struct Interval
{
    double lo, hi;
};

// Stacks of items that share no y range with one another.
QVector<QVector<int>> horizontalSlabs(const QVector<QRectF> &rects, const QVector<int> &items)
{
    QVector<int> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&rects](int a, int b) { return rects.at(a).top() < rects.at(b).top(); });
    QVector<QVector<int>> slabs;
    double bottom = 0.0;
    for (int i : sorted) {
        if (slabs.isEmpty() || rects.at(i).top() >= bottom) {
            slabs.append(QVector<int>{ i });
            bottom = rects.at(i).bottom();
        } else {
            slabs.last().append(i);
            bottom = std::max(bottom, rects.at(i).bottom());
        }
    }
    return slabs;
}

// Free x intervals of some items within [lo, hi].
QVector<Interval> freeIntervals(const QVector<QRectF> &rects, const QVector<int> &items, double lo, double hi)
{
    QVector<Interval> covered;
    for (int i : items)
        covered.append({ rects.at(i).left(), rects.at(i).right() });
    std::sort(covered.begin(), covered.end(), [](const Interval &a, const Interval &b) { return a.lo < b.lo; });
    QVector<Interval> free;
    double x = lo;
    for (const Interval &c : covered) {
        if (c.lo > x)
            free.append({ x, c.lo });
        x = std::max(x, c.hi);
    }
    if (x < hi)
        free.append({ x, hi });
    return free;
}

QVector<Interval> intersect(const QVector<Interval> &a, const QVector<Interval> &b)
{
    QVector<Interval> out;
    for (const Interval &x : a) {
        for (const Interval &y : b) {
            const double lo = std::max(x.lo, y.lo), hi = std::min(x.hi, y.hi);
            if (hi > lo)
                out.append({ lo, hi });
        }
    }
    return out;
}

struct Column
{
    int stackedLines = 0;
    double medianLength = 0.0;
    double medianHeight = 0.0;
    double medianRowGap = 0.0;
};

Column describeColumn(const QVector<QRectF> &rects, const QVector<int> &items)
{
    Column column;
    QVector<double> lengths, heights, gaps;
    for (int i : items) {
        lengths.append(rects.at(i).width());
        heights.append(rects.at(i).height());
    }
    const QVector<QVector<int>> slabs = horizontalSlabs(rects, items);
    column.stackedLines = slabs.size();
    for (int s = 1; s < slabs.size(); ++s) {
        double previousBottom = 0.0, top = 0.0;
        for (int i : slabs.at(s - 1))
            previousBottom = std::max(previousBottom, rects.at(i).bottom());
        top = rects.at(slabs.at(s).first()).top();
        gaps.append(std::max(0.0, top - previousBottom));
    }
    column.medianLength = medianValue(lengths);
    column.medianHeight = medianValue(heights);
    column.medianRowGap = medianValue(gaps);
    return column;
}

bool isTextColumn(const Column &c)
{
    return c.stackedLines >= kColumnMinLines && c.medianHeight > 0
        && c.medianLength >= kColumnMinLengthInHeights * c.medianHeight;
}

struct ColumnSplit
{
    int firstSlab = -1, lastSlab = -1;
    QVector<int> left, right;
};

// The split of the longest run of slabs, from the first slab where one
// exists, whose common gutter separates two text columns.
ColumnSplit findColumnSplit(const QVector<QRectF> &rects, const QVector<QVector<int>> &slabs, double lo, double hi,
                            double narrowest)
{
    QVector<QVector<Interval>> free;
    for (const QVector<int> &slab : slabs)
        free.append(freeIntervals(rects, slab, lo, hi));
    auto wideEnough = [narrowest](QVector<Interval> intervals) {
        intervals.erase(std::remove_if(intervals.begin(), intervals.end(),
                                       [narrowest](const Interval &i) { return i.hi - i.lo < narrowest; }),
                        intervals.end());
        return intervals;
    };
    for (int first = 0; first < slabs.size(); ++first) {
        ColumnSplit best;
        QVector<Interval> common = wideEnough(free.at(first));
        for (int last = first; last < slabs.size() && !common.isEmpty(); ++last) {
            if (last > first)
                common = wideEnough(intersect(common, free.at(last)));
            for (const Interval &gutter : common) {
                ColumnSplit split{ first, last, {}, {} };
                for (int s = first; s <= last; ++s) {
                    for (int i : slabs.at(s))
                        (rects.at(i).right() <= gutter.lo ? split.left : split.right).append(i);
                }
                if (split.left.isEmpty() || split.right.isEmpty())
                    continue;
                const Column left = describeColumn(rects, split.left);
                const Column right = describeColumn(rects, split.right);
                if (!isTextColumn(left) || !isTextColumn(right))
                    continue;
                const double width = gutter.hi - gutter.lo;
                const double height = std::max(left.medianHeight, right.medianHeight);
                const double rowGap = std::max(left.medianRowGap, right.medianRowGap);
                if (width >= height && width >= kGutterOverRowGap * rowGap) {
                    best = split;
                    break;
                }
            }
        }
        if (best.firstSlab >= 0)
            return best;
    }
    return {};
}

void cutRegions(const QVector<QRectF> &rects, const QVector<int> &items, QVector<QVector<int>> &regions)
{
    if (items.size() < 2 * kColumnMinLines) {
        if (!items.isEmpty())
            regions.append(items);
        return;
    }
    double lo = rects.at(items.first()).left(), hi = rects.at(items.first()).right();
    for (int i : items) {
        lo = std::min(lo, rects.at(i).left());
        hi = std::max(hi, rects.at(i).right());
    }
    QVector<double> heights;
    for (int i : items)
        heights.append(rects.at(i).height());
    const QVector<QVector<int>> slabs = horizontalSlabs(rects, items);
    // Gaps narrower than half a line cannot be gutters; skipping them early
    // keeps the search short.
    const ColumnSplit split = findColumnSplit(rects, slabs, lo, hi, medianValue(heights) / 2);
    if (split.firstSlab < 0) {
        regions.append(items);
        return;
    }
    QVector<int> before, after;
    for (int s = 0; s < split.firstSlab; ++s)
        before += slabs.at(s);
    for (int s = split.lastSlab + 1; s < slabs.size(); ++s)
        after += slabs.at(s);
    cutRegions(rects, before, regions);
    cutRegions(rects, split.left, regions);
    cutRegions(rects, split.right, regions);
    cutRegions(rects, after, regions);
}

bool halfHeightOverlap(const QRectF &a, const QRectF &b)
{
    const double overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return overlap > 0 && overlap / std::max(1e-6, std::min(a.height(), b.height())) >= 0.5;
}

} // namespace

QVector<int> ReadingRegions(const QVector<QRectF> &rects)
{
    QVector<int> all(rects.size());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    QVector<QVector<int>> regions;
    cutRegions(rects, all, regions);
    QVector<int> regionOf(rects.size(), 0);
    for (int r = 0; r < regions.size(); ++r) {
        for (int i : regions.at(r))
            regionOf[i] = r;
    }
    return regionOf;
}

QVector<int> HorizontalReadingOrder(const QVector<QRectF> &rects)
{
    return HorizontalReadingOrder(rects, ReadingRegions(rects));
}

QVector<int> HorizontalReadingOrder(const QVector<QRectF> &rects, const QVector<int> &regionOf)
{
    QVector<int> sorted(rects.size());
    for (int i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        if (regionOf.at(a) != regionOf.at(b))
            return regionOf.at(a) < regionOf.at(b);
        return rects.at(a).center().y() < rects.at(b).center().y();
    });
    // Rows of half-height overlap inside each region, in the order of their
    // first member; a row reads left to right.
    QVector<QVector<int>> rows;
    QVector<int> rowRegion;
    for (int i : sorted) {
        int row = -1;
        for (int r = 0; r < rows.size() && row < 0; ++r) {
            if (rowRegion.at(r) != regionOf.at(i))
                continue;
            const bool fits = std::all_of(rows.at(r).begin(), rows.at(r).end(),
                                          [&](int j) { return halfHeightOverlap(rects.at(i), rects.at(j)); });
            if (fits)
                row = r;
        }
        if (row < 0) {
            rows.append(QVector<int>{ i });
            rowRegion.append(regionOf.at(i));
        } else {
            rows[row].append(i);
        }
    }
    QVector<int> order;
    order.reserve(rects.size());
    for (QVector<int> &row : rows) {
        std::stable_sort(row.begin(), row.end(), [&rects](int a, int b) { return rects.at(a).left() < rects.at(b).left(); });
        order += row;
    }
    return order;
}

} // namespace ZorOcr
