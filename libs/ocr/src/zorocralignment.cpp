#include "zorocrgeometry_p.h"
#include "zorocrtext.h"

#include <QPointF>

#include <algorithm>
#include <limits>

namespace ZorOcr {

namespace {

QPointF orientAxis(QPointF u, int direction)
{
    if (direction == Vertical ? u.y() < 0 : u.x() < 0)
        u = -u;
    return u;
}

QPointF estimateBlockTextAxis(const TextBlock &block)
{
    if (block.box.size() >= 2) {
        const QPointF d = block.box.at(1) - block.box.at(0);
        if (length(d) > kGeometryEpsilon)
            return orientAxis(d / length(d), block.textDirection);
    }
    QPointF sum;
    double total = 0.0;
    for (const TextLine &line : block.textLines) {
        if (line.box.size() < 2)
            continue;
        const QPointF d = line.box.at(1) - line.box.at(0);
        const double len = length(d);
        if (len <= kGeometryEpsilon)
            continue;
        sum += orientAxis(d / len, block.textDirection) * len;
        total += len;
    }
    if (total > 0 && length(sum) > kGeometryEpsilon)
        return sum / length(sum);
    return block.textDirection == Vertical ? QPointF(0, 1) : QPointF(1, 0);
}

struct Extent
{
    double minAlong = std::numeric_limits<double>::max(), maxAlong = std::numeric_limits<double>::lowest();
    double minAcross = std::numeric_limits<double>::max(), maxAcross = std::numeric_limits<double>::lowest();
    double length() const { return maxAlong - minAlong; }
    double thickness() const { return maxAcross - minAcross; }
};

Extent project(const TextBox &box, const QPointF &u)
{
    const QPointF n(-u.y(), u.x());
    Extent e;
    for (const QPointF &p : box) {
        e.minAlong = std::min(e.minAlong, dot(p, u));
        e.maxAlong = std::max(e.maxAlong, dot(p, u));
        e.minAcross = std::min(e.minAcross, dot(p, n));
        e.maxAcross = std::max(e.maxAcross, dot(p, n));
    }
    return e;
}

double medianLineThickness(const TextBlock &block, const QPointF &axis)
{
    QVector<double> thicknesses;
    for (const TextLine &line : block.textLines) {
        if (line.box.isEmpty())
            continue;
        const Extent e = project(line.box, axis);
        if (e.length() > kGeometryEpsilon && e.thickness() > kGeometryEpsilon)
            thicknesses.append(e.thickness());
    }
    return medianValue(thicknesses);
}

struct Neighbour
{
    Extent extent;
    double gap = 0.0;
    double lineThickness = 0.0;
    int alignment = Left;
    bool isMultiLine = false;
    int side = 1;
};

const Neighbour *prefer(const Neighbour *a, const Neighbour *b, int direction)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if ((a->side == 0 && b->side == 2) || (a->side == 2 && b->side == 0)) {
        const int wanted = direction == Vertical ? 2 : 0;
        return a->side == wanted ? a : b;
    }
    return b->gap < a->gap ? b : a;
}

double acrossDistance(const Extent &a, const Extent &b)
{
    if (a.minAcross >= b.maxAcross)
        return a.minAcross - b.maxAcross;
    if (b.minAcross >= a.maxAcross)
        return b.minAcross - a.maxAcross;
    return 0.0;
}

int resolveSingleLine(int index, const TextBlockList &list, const QVector<QPointF> &axes,
                      const QVector<int> &alignments, bool secondPass)
{
    const TextBlock &block = list.blocks.at(index);
    const QPointF u = axes.at(index);
    if (block.box.isEmpty())
        return Center;
    const Extent own = project(block.box, u);
    if (own.length() <= kGeometryEpsilon || own.thickness() <= kGeometryEpsilon)
        return Center;
    double reference = medianLineThickness(block, u);
    if (reference <= kGeometryEpsilon)
        reference = own.thickness();

    QVector<Neighbour> candidates;
    for (int j = 0; j < list.blocks.size(); ++j) {
        const TextBlock &other = list.blocks.at(j);
        if (j == index || other.textDirection != block.textDirection || other.box.isEmpty())
            continue;
        Neighbour n;
        n.extent = project(other.box, u);
        if (n.extent.length() <= kGeometryEpsilon || n.extent.thickness() <= kGeometryEpsilon)
            continue;
        if (std::min(n.extent.maxAlong, own.maxAlong) - std::max(n.extent.minAlong, own.minAlong) <= 0)
            continue;
        if (n.extent.minAcross >= own.maxAcross) {
            n.side = 2;
            n.gap = n.extent.minAcross - own.maxAcross;
        } else if (n.extent.maxAcross <= own.minAcross) {
            n.side = 0;
            n.gap = own.minAcross - n.extent.maxAcross;
        }
        if (n.gap > 3 * own.thickness())
            continue;
        n.lineThickness = medianLineThickness(other, axes.at(j));
        if (n.lineThickness <= kGeometryEpsilon) {
            const Extent ownFrame = project(other.box, axes.at(j));
            n.lineThickness = ownFrame.length() > kGeometryEpsilon && ownFrame.thickness() > kGeometryEpsilon ? ownFrame.thickness()
                                                                                        : n.extent.thickness();
        }
        n.alignment = alignments.at(j);
        n.isMultiLine = other.textLines.size() > 1;
        candidates.append(n);
    }
    if (candidates.isEmpty())
        return Center;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Neighbour &a, const Neighbour &b) { return a.gap < b.gap; });
    candidates.resize(std::min(2, candidates.size()));

    int counts[3] = { 0, 0, 0 };
    QVector<QPair<int, const Neighbour *>> votes;
    QVector<const Neighbour *> sameWidth;
    auto vote = [&](int alignment, const Neighbour *n) {
        ++counts[alignment];
        votes.append({ alignment, n });
    };
    for (const Neighbour &n : candidates) {
        const double h = (n.lineThickness + reference) / 2;
        const double tol = std::max(0.3 * h, 2.0), centreTol = std::max(0.15 * h, 2.0);
        const double dL = std::abs(own.minAlong - n.extent.minAlong);
        const double dR = std::abs(own.maxAlong - n.extent.maxAlong);
        if (dL <= tol && dR <= tol) {
            sameWidth.append(&n);
            continue;
        }
        const bool ownLonger = own.length() >= n.extent.length();
        const Extent &longer = ownLonger ? own : n.extent;
        const Extent &shorter = ownLonger ? n.extent : own;
        const double centreShift = std::abs((longer.minAlong + longer.maxAlong) / 2 - (shorter.minAlong + shorter.maxAlong) / 2);
        if (longer.length() - shorter.length() > tol && shorter.minAlong - longer.minAlong >= -tol
            && longer.maxAlong - shorter.maxAlong >= -tol && centreShift <= centreTol) {
            vote(Center, &n);
        } else if ((dL <= tol) != (dR <= tol)) {
            vote(dL <= tol ? Left : Right, &n);
        }
    }
    if (!sameWidth.isEmpty()) {
        const Neighbour *chosen = nullptr, *conflicting = nullptr;
        for (const Neighbour *n : sameWidth) {
            if (!n->isMultiLine || n->side == 1)
                continue;
            if (!chosen)
                chosen = n;
            else if (n->alignment != chosen->alignment)
                conflicting = n;
        }
        if (chosen && conflicting) {
            const Neighbour *picked = prefer(chosen, conflicting, block.textDirection);
            vote(picked->alignment, picked);
        } else if (chosen) {
            vote(chosen->alignment, chosen);
        } else if (secondPass && sameWidth.size() == 2) {
            const Neighbour *n0 = sameWidth.at(0), *n1 = sameWidth.at(1);
            double g0 = -1, g1 = -1;
            if ((n0->side == 0 && n1->side == 2) || (n0->side == 2 && n1->side == 0)) {
                g0 = n0->gap;
                g1 = n1->gap;
            } else if (n0->side == n1->side && n0->side != 1) {
                g0 = n0->gap;
                g1 = acrossDistance(n0->extent, n1->extent);
            }
            const double limit = std::max(((reference + n0->lineThickness + n1->lineThickness) / 3) * 0.5, 2.0);
            if (g0 >= 0 && g1 >= 0 && std::abs(g0 - g1) <= limit) {
                const Neighbour *picked = prefer(n0, n1, block.textDirection);
                vote(picked->alignment, picked);
            }
        } else if (secondPass && sameWidth.size() == 1) {
            vote(Center, sameWidth.first());
        }
    }
    const int m = std::max({ counts[Left], counts[Center], counts[Right] });
    if (m == 0)
        return Center;
    const int winners = int(counts[Left] == m) + int(counts[Center] == m) + int(counts[Right] == m);
    if (winners == 1)
        return counts[Left] == m ? Left : counts[Center] == m ? Center : Right;
    const QPair<int, const Neighbour *> *best = nullptr;
    for (const auto &v : votes) {
        if (counts[v.first] != m)
            continue;
        if (!best || prefer(best->second, v.second, block.textDirection) == v.second)
            best = &v;
    }
    return best->first;
}

} // namespace

int ResolveTextAlignment(const TextBlock &block)
{
    if (block.textLines.size() < 2)
        return Center;
    const QPointF u = estimateBlockTextAxis(block);
    QVector<Extent> extents;
    for (const TextLine &line : block.textLines) {
        if (line.box.isEmpty())
            continue;
        const Extent e = project(line.box, u);
        if (e.length() > kGeometryEpsilon && e.thickness() > kGeometryEpsilon)
            extents.append(e);
    }
    if (extents.size() < 2)
        return Left;
    QVector<double> thicknesses;
    for (const Extent &e : extents)
        thicknesses.append(e.thickness());
    const double h = medianValue(thicknesses);
    const double tol = std::max(0.3 * h, 2.0), centreTol = std::max(0.15 * h, 2.0);

    int longest = 0;
    for (int i = 1; i < extents.size(); ++i) {
        if (extents.at(i).length() > extents.at(longest).length())
            longest = i;
    }
    const Extent &l = extents.at(longest);
    bool centred = true, shorterSeen = false;
    for (int i = 0; i < extents.size(); ++i) {
        if (i == longest)
            continue;
        const Extent &e = extents.at(i);
        const double shift = std::abs((e.minAlong + e.maxAlong) / 2 - (l.minAlong + l.maxAlong) / 2);
        if (e.minAlong - l.minAlong < -tol || l.maxAlong - e.maxAlong < -tol || shift > centreTol)
            centred = false;
        if (l.length() - e.length() > tol)
            shorterSeen = true;
    }
    if (centred && shorterSeen)
        return Center;

    if (extents.size() == 2) {
        const double d = extents.at(0).minAlong - extents.at(1).minAlong;
        if (d > tol && d <= 3 * h && extents.at(1).length() > 0 && extents.at(0).length() >= 0.78 * extents.at(1).length())
            return Left;
    }
    const QVector<Extent> examined = extents.size() == 2 ? extents : extents.mid(1);
    double minStart = std::numeric_limits<double>::max(), maxStart = std::numeric_limits<double>::lowest();
    double minEnd = minStart, maxEnd = maxStart;
    QVector<double> starts, ends;
    for (const Extent &e : examined) {
        minStart = std::min(minStart, e.minAlong);
        maxStart = std::max(maxStart, e.minAlong);
        minEnd = std::min(minEnd, e.maxAlong);
        maxEnd = std::max(maxEnd, e.maxAlong);
        starts.append(e.minAlong);
        ends.append(e.maxAlong);
    }
    if (maxEnd - minEnd > tol)
        return Left;
    if (maxStart - minStart > tol)
        return Right;
    if (extents.size() == 2)
        return Left;
    const double ms = medianValue(starts), me = medianValue(ends);
    const Extent &first = extents.first();
    return (me - first.maxAlong) - (first.minAlong - ms) > tol ? Right : Left;
}

void ResolveTextAlignments(TextBlockList *list)
{
    if (!list)
        return;
    const int n = list->blocks.size();
    QVector<int> first(n);
    QVector<QPointF> axes(n);
    for (int i = 0; i < n; ++i) {
        first[i] = ResolveTextAlignment(list->blocks.at(i));
        list->blocks[i].textAlignment = first.at(i);
        axes[i] = estimateBlockTextAxis(list->blocks.at(i));
    }
    QVector<int> second = first;
    for (int i = 0; i < n; ++i) {
        if (list->blocks.at(i).textLines.size() == 1)
            second[i] = resolveSingleLine(i, *list, axes, first, false);
    }
    QVector<int> third = second;
    for (int i = 0; i < n; ++i) {
        if (list->blocks.at(i).textLines.size() == 1)
            third[i] = resolveSingleLine(i, *list, axes, second, true);
    }
    for (int i = 0; i < n; ++i)
        list->blocks[i].textAlignment = third.at(i);
}

} // namespace ZorOcr
