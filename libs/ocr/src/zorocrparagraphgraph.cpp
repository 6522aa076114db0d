#include "zorocrparagraph_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <queue>
#include <vector>

namespace ZorOcr {

namespace {

float lowerMedian(QVector<float> values, float fallback)
{
    if (values.isEmpty())
        return fallback;
    std::sort(values.begin(), values.end());
    return values.at((values.size() - 1) / 2);
}

float alongOverlapRatio(const ParagraphLineGeometry &a, const ParagraphLineGeometry &b)
{
    const float overlap = std::max(0.0f, std::min(a.maxAlong, b.maxAlong) - std::max(a.minAlong, b.minAlong));
    const float span = std::max(std::min(a.extentAlong, b.extentAlong), 1e-6f);
    return overlap / span;
}

// Gap between i and j across the text, measured from the facing edges.
float facingGap(const ParagraphLineGeometry &i, const ParagraphLineGeometry &j)
{
    return j.centerAcross >= i.centerAcross ? std::abs(j.minAcross - i.maxAcross) : std::abs(j.maxAcross - i.minAcross);
}

float signedGap(const ParagraphLineGeometry &i, const ParagraphLineGeometry &j)
{
    return j.centerAcross >= i.centerAcross ? j.minAcross - i.maxAcross : j.maxAcross - i.minAcross;
}

float averageHeight(const ParagraphLineGeometry &i, const ParagraphLineGeometry &j)
{
    return std::max((i.lineHeight + j.lineHeight) * 0.5f, 1e-6f);
}

float featureDistance(const QVector<float> &a, const QVector<float> &b)
{
    if (a.size() < 3 || b.size() < 3)
        return 0.0f;
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

ParagraphLineGeometry geometry(const ParagraphLineRecord &line, float dx, float dy)
{
    ParagraphLineGeometry g;
    if (line.box.isEmpty())
        return g;
    g.minAlong = g.minAcross = std::numeric_limits<float>::max();
    g.maxAlong = g.maxAcross = std::numeric_limits<float>::lowest();
    for (const QPointF &p : line.box) {
        const float x = float(p.x()) * line.heightScale, y = float(p.y()) * line.heightScale;
        const float a = x * dx + y * dy, c = x * -dy + y * dx;
        g.minAlong = std::min(g.minAlong, a);
        g.maxAlong = std::max(g.maxAlong, a);
        g.minAcross = std::min(g.minAcross, c);
        g.maxAcross = std::max(g.maxAcross, c);
    }
    g.centerAlong = (g.minAlong + g.maxAlong) * 0.5f;
    g.centerAcross = (g.minAcross + g.maxAcross) * 0.5f;
    g.extentAlong = g.maxAlong - g.minAlong;
    g.extentAcross = g.maxAcross - g.minAcross;
    g.lineHeight = std::max(line.shortEdge * line.heightScale, 1e-6f);
    g.edgeRatio = line.edgeRatio;
    const float length = line.longEdge * line.heightScale;
    g.logLength = std::log1p((length > 1e-6f ? length : 1e-6f) / 32.0f);
    g.foregroundFeature = line.foregroundFeature;
    g.backgroundFeature = line.backgroundFeature;
    g.contrastFeature = line.contrastFeature;
    return g;
}

bool fires(const std::function<bool()> &cancel)
{
    return cancel && cancel();
}

constexpr float kTie = 1e-6f; // the loops' tolerance for equal distances and ratios

// The lines of positions [begin, end) of an order sorted by position across
// the text, walked outward from one line's place: nearest across first. Each
// way the distance across only grows, so a walk can stop at any distance and
// has met every line nearer than that.
class AcrossWalk
{
public:
    AcrossWalk(const QVector<ParagraphLineGeometry> &g, const QVector<int> &order, float across, int below, int above,
               int begin, int end)
        : m_g(&g), m_order(&order), m_across(across), m_below(below), m_above(above), m_begin(begin), m_end(end)
    {
    }

    bool atEnd() const { return m_below < m_begin && m_above >= m_end; }
    // Distance across of the next line; infinite at the end.
    float nextDistance() const { return std::min(distanceAt(m_below), distanceAt(m_above)); }
    int next()
    {
        if (distanceAt(m_below) <= distanceAt(m_above))
            return m_order->at(m_below--);
        return m_order->at(m_above++);
    }

private:
    float distanceAt(int position) const
    {
        if (position < m_begin || position >= m_end)
            return std::numeric_limits<float>::infinity();
        return std::abs(m_g->at(m_order->at(position)).centerAcross - m_across);
    }

    const QVector<ParagraphLineGeometry> *m_g;
    const QVector<int> *m_order;
    float m_across;
    int m_below, m_above, m_begin, m_end;
};

// The lines in order across the text (ties by index), and in order of their
// start along it (then across, then index): the spatial index the graph's
// neighbour searches walk instead of comparing every pair of lines.
struct LineIndex
{
    QVector<int> across, acrossPlace;
    QVector<int> byStart, byStartPlace;
    QVector<int> startRunBegin, startRunEnd; // per place in byStart: its run of equal starts

    explicit LineIndex(const QVector<ParagraphLineGeometry> &g)
    {
        const int n = g.size();
        across.resize(n);
        std::iota(across.begin(), across.end(), 0);
        std::sort(across.begin(), across.end(), [&g](int a, int b) {
            return g.at(a).centerAcross != g.at(b).centerAcross ? g.at(a).centerAcross < g.at(b).centerAcross : a < b;
        });
        byStart = across;
        std::stable_sort(byStart.begin(), byStart.end(),
                         [&g](int a, int b) { return g.at(a).minAlong < g.at(b).minAlong; });
        acrossPlace.resize(n);
        byStartPlace.resize(n);
        startRunBegin.resize(n);
        startRunEnd.resize(n);
        for (int p = 0; p < n; ++p) {
            acrossPlace[across.at(p)] = p;
            byStartPlace[byStart.at(p)] = p;
        }
        for (int p = 0; p < n;) {
            int q = p;
            while (q < n && g.at(byStart.at(q)).minAlong == g.at(byStart.at(p)).minAlong)
                ++q;
            for (int r = p; r < q; ++r) {
                startRunBegin[r] = p;
                startRunEnd[r] = q;
            }
            p = q;
        }
    }

    AcrossWalk walkFrom(const QVector<ParagraphLineGeometry> &g, int i) const
    {
        const int p = acrossPlace.at(i);
        return AcrossWalk(g, across, g.at(i).centerAcross, p - 1, p + 1, 0, across.size());
    }

    // The walk across a run of equal starts (sorted across inside), from
    // where line i would stand in it.
    AcrossWalk walkRun(const QVector<ParagraphLineGeometry> &g, int i, int begin, int end) const
    {
        if (byStartPlace.at(i) >= begin && byStartPlace.at(i) < end)
            return AcrossWalk(g, byStart, g.at(i).centerAcross, byStartPlace.at(i) - 1, byStartPlace.at(i) + 1, begin,
                              end);
        const float c = g.at(i).centerAcross;
        const int p = int(std::lower_bound(byStart.begin() + begin, byStart.begin() + end, c,
                                           [&g](int a, float value) { return g.at(a).centerAcross < value; })
                          - byStart.begin());
        return AcrossWalk(g, byStart, c, p - 1, p, begin, end);
    }
};

QVector<int> everyOtherLine(int i, int n)
{
    QVector<int> others;
    others.reserve(n - 1);
    for (int j = 0; j < n; ++j) {
        if (j != i)
            others.append(j);
    }
    return others;
}

// The lines nearest across among those `qualifies` accepts, with all lines
// within the loops' tolerance of the nearest (and of each other, in a
// chain), in index order; every other line is farther across by more than
// the tolerance. Empty when no line qualifies.
template<typename Qualifies>
QVector<int> nearestAcross(std::vector<AcrossWalk> walks, Qualifies qualifies)
{
    QVector<int> nearest;
    float reach = 0;
    for (;;) {
        AcrossWalk *walk = nullptr;
        for (AcrossWalk &candidate : walks) {
            if (!candidate.atEnd() && (!walk || candidate.nextDistance() < walk->nextDistance()))
                walk = &candidate;
        }
        if (!walk || (!nearest.isEmpty() && walk->nextDistance() > reach + kTie))
            break;
        const float distance = walk->nextDistance();
        const int j = walk->next();
        if (qualifies(j)) {
            nearest.append(j);
            reach = distance;
        }
    }
    std::sort(nearest.begin(), nearest.end());
    return nearest;
}

// The line stacked nearest across over i, among the candidates (index order).
int nearestStackedAmong(int i, const QVector<ParagraphLineGeometry> &g, const QVector<int> &candidates)
{
    int best = -1;
    int bestApart = 0;
    float bestDc = 0, bestDa = 0;
    for (int j : candidates) {
        const int apart = alongOverlapRatio(g.at(i), g.at(j)) <= 0.1f ? 1 : 0;
        const float dc = std::abs(g.at(j).centerAcross - g.at(i).centerAcross);
        const float da = std::abs(g.at(j).centerAlong - g.at(i).centerAlong);
        bool better = best < 0 || apart < bestApart;
        if (!better && apart == bestApart) {
            better = dc < bestDc || (std::abs(dc - bestDc) <= kTie && da < bestDa);
        }
        if (better) {
            best = j;
            bestApart = apart;
            bestDc = dc;
            bestDa = da;
        }
    }
    return best;
}

// Empty when the request is cancelled on the way. A line overlapping i along
// always wins over one apart, so only the overlapping lines nearest across
// can win; a line with none compares with every line.
QVector<int> nearestStackedLines(const QVector<ParagraphLineGeometry> &g, const LineIndex &index,
                                 const std::function<bool()> &cancel)
{
    const int n = g.size();
    QVector<int> stacked(n, -1);
    for (int i = 0; i < n; ++i) {
        if (fires(cancel))
            return {};
        QVector<int> candidates = nearestAcross({ index.walkFrom(g, i) }, [&g, i](int j) {
            return !(alongOverlapRatio(g.at(i), g.at(j)) <= 0.1f);
        });
        if (candidates.isEmpty())
            candidates = everyOtherLine(i, n);
        stacked[i] = nearestStackedAmong(i, g, candidates);
    }
    return stacked;
}

// Only lines within 7 line heights across count: the walk stops at 7 times
// the largest average height i can have with another line.
ParagraphLineContext lineContext(int i, const QVector<ParagraphLineGeometry> &g, const LineIndex &index,
                                 float tallest, float gapMedian, float gapSpread)
{
    ParagraphLineContext context;
    const ParagraphLineGeometry &line = g.at(i);
    const float h = std::max(line.lineHeight, 1e-6f);
    const float spread = std::max(gapSpread, 1e-6f);
    QVector<float> starts{ line.minAlong }, ends{ line.maxAlong }, extents{ line.extentAlong };
    int above = -1, below = -1;
    float aboveRatio = 0, belowRatio = 0, aboveDc = 0, belowDc = 0;
    const float reach = 7 * std::max((line.lineHeight + tallest) * 0.5f, 1e-6f);
    QVector<int> near;
    for (AcrossWalk walk = index.walkFrom(g, i); !walk.atEnd() && walk.nextDistance() <= reach;)
        near.append(walk.next());
    std::sort(near.begin(), near.end());
    for (int j : near) {
        const ParagraphLineGeometry &other = g.at(j);
        const float avgH = averageHeight(line, other);
        const float dc = other.centerAcross - line.centerAcross;
        if (alongOverlapRatio(line, other) < 0.15f || std::abs(dc) > 7 * avgH)
            continue;
        const float gap = facingGap(line, other);
        if (std::abs(gap - gapMedian) / spread <= 2.5f && gap / avgH <= 1.75f)
            context.regularGapCount += 1;
        if (dc < 0 && (above < 0 || std::abs(dc) < aboveDc)) {
            above = j;
            aboveDc = std::abs(dc);
            aboveRatio = gap / avgH;
        } else if (dc > 0 && (below < 0 || std::abs(dc) < belowDc)) {
            below = j;
            belowDc = std::abs(dc);
            belowRatio = gap / avgH;
        }
        starts << other.minAlong;
        ends << other.maxAlong;
        extents << other.extentAlong;
    }
    context.startOffset = (line.minAlong - lowerMedian(starts, line.minAlong)) / h;
    context.endOffset = (line.maxAlong - lowerMedian(ends, line.maxAlong)) / h;
    if (extents.size() > 1) {
        std::sort(extents.begin(), extents.end());
        const int lo = int(std::lower_bound(extents.begin(), extents.end(), line.extentAlong) - extents.begin());
        const int up = int(std::upper_bound(extents.begin(), extents.end(), line.extentAlong) - extents.begin());
        context.extentRank = 0.5f * float(lo + std::max(up - 1, lo)) / float(extents.size() - 1);
    }
    const float missing = gapMedian / h;
    context.gapAsymmetry = (below >= 0 ? belowRatio : missing) - (above >= 0 ? aboveRatio : missing);
    return context;
}

struct Candidate
{
    float distance;
    int index;
};

bool candidateBefore(const Candidate &a, const Candidate &b)
{
    if (std::abs(a.distance - b.distance) > 1e-6f)
        return a.distance < b.distance;
    return a.index < b.index;
}

void appendEdge(ParagraphGraphInput &graph, int i, int j, const QVector<int> &stacked, float gapMedian, float gapSpread)
{
    const ParagraphLineGeometry &a = graph.geometries.at(i), &b = graph.geometries.at(j);
    const ParagraphLineContext &ca = graph.contexts.at(i), &cb = graph.contexts.at(j);
    const float avgH = averageHeight(a, b);
    const float s = signedGap(a, b);
    const float minHeight = std::min(a.lineHeight, b.lineHeight);
    graph.edges.append({ i, j });
    graph.baseEdgeFeatures.append({ std::abs(a.logLength - b.logLength), alongOverlapRatio(a, b) });
    graph.advEdgeFeatures.append({
        (b.centerAcross - a.centerAcross) / avgH,
        s / avgH,
        (b.centerAlong - a.centerAlong) / avgH,
        std::abs(s) / avgH,
        std::abs(a.minAlong - b.minAlong) / avgH,
        std::abs(a.centerAlong - b.centerAlong) / avgH,
        std::abs(a.maxAlong - b.maxAlong) / avgH,
        std::abs(std::abs(s) - gapMedian) / std::max(gapSpread, 1e-6f),
        stacked.at(i) == j && stacked.at(j) == i ? 1.0f : 0.0f,
        std::abs(ca.startOffset - cb.startOffset),
        std::abs(ca.endOffset - cb.endOffset),
        std::abs(ca.extentRank - cb.extentRank),
        std::min(ca.regularGapCount, cb.regularGapCount) / std::max({ ca.regularGapCount, cb.regularGapCount, 1.0f }),
        std::abs(ca.gapAsymmetry - cb.gapAsymmetry),
        minHeight > 1e-6f ? std::abs(std::log(std::max(a.lineHeight, b.lineHeight) / minHeight)) : 0.0f,
        featureDistance(a.foregroundFeature, b.foregroundFeature),
        featureDistance(a.backgroundFeature, b.backgroundFeature),
    });
}

Candidate candidateOf(const QVector<ParagraphLineGeometry> &g, int i, int j)
{
    return { std::hypot(g.at(i).centerAlong - g.at(j).centerAlong, g.at(i).centerAcross - g.at(j).centerAcross), j };
}

QVector<Candidate> candidatesOf(const QVector<ParagraphLineGeometry> &g, int i, const QVector<int> &lines)
{
    QVector<Candidate> candidates;
    candidates.reserve(lines.size());
    for (int j : lines)
        candidates.append(candidateOf(g, i, j));
    return candidates;
}

bool byIndex(const Candidate &a, const Candidate &b)
{
    return a.index < b.index;
}

constexpr int kNearestLines = 12;

// The distance of the twelfth nearest line met, stretched over the lines
// within the tolerance of it (in a chain).
float nearestLinesReach(const QVector<Candidate> &met, float twelfth)
{
    float reach = twelfth;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Candidate &c : met) {
            if (c.distance > reach && c.distance <= reach + kTie) {
                reach = c.distance;
                grew = true;
            }
        }
    }
    return reach;
}

// The twelve nearest lines: a line's distance is at least its distance
// across, so the walk across stops once the next line across is farther
// than the twelfth nearest met by more than the tolerance.
QVector<int> nearestLines(int i, const QVector<ParagraphLineGeometry> &g, const LineIndex &index)
{
    AcrossWalk walk = index.walkFrom(g, i);
    QVector<Candidate> met;
    met.reserve(4 * kNearestLines);
    std::priority_queue<float> twelveNearest; // their distances, the farthest on top
    const auto meet = [&](int j) {
        const Candidate c = candidateOf(g, i, j);
        met.append(c);
        if (int(twelveNearest.size()) < kNearestLines) {
            twelveNearest.push(c.distance);
        } else if (c.distance < twelveNearest.top()) {
            twelveNearest.pop();
            twelveNearest.push(c.distance);
        }
    };
    float reach = std::numeric_limits<float>::infinity();
    for (;;) {
        while (!walk.atEnd()
               && (int(twelveNearest.size()) < kNearestLines || walk.nextDistance() <= twelveNearest.top() + kTie))
            meet(walk.next());
        if (walk.atEnd()) {
            reach = std::numeric_limits<float>::infinity();
            break;
        }
        reach = nearestLinesReach(met, twelveNearest.top());
        if (walk.nextDistance() > reach + kTie)
            break;
        while (!walk.atEnd() && walk.nextDistance() <= reach + kTie)
            meet(walk.next());
    }
    QVector<Candidate> near;
    for (const Candidate &c : met) {
        if (c.distance <= reach)
            near.append(c);
    }
    std::sort(near.begin(), near.end(), byIndex);
    std::stable_sort(near.begin(), near.end(), candidateBefore);
    QVector<int> nearest;
    for (int k = 0; k < std::min(kNearestLines, near.size()); ++k)
        nearest.append(near.at(k).index);
    return nearest;
}

// Nearest across on one side (-1 above, 1 below) among the candidates (index order).
int nearestOnSide(int i, int side, const QVector<ParagraphLineGeometry> &g, const QVector<Candidate> &candidates)
{
    int best = -1;
    float bestDc = 0, bestDistance = 0;
    for (const Candidate &c : candidates) {
        const float delta = g.at(c.index).centerAcross - g.at(i).centerAcross;
        if (side < 0 ? delta >= 0 : delta <= 0)
            continue;
        const float dc = std::abs(delta);
        if (best < 0 || dc < bestDc || (std::abs(dc - bestDc) <= kTie && c.distance < bestDistance)) {
            best = c.index;
            bestDc = dc;
            bestDistance = c.distance;
        }
    }
    return best;
}

// The most overlapping along among the candidates (index order), the nearer of equal ones.
int mostOverlapping(int i, const QVector<ParagraphLineGeometry> &g, const QVector<Candidate> &candidates)
{
    int overlapping = -1;
    float bestRatio = 0, overlapDistance = 0;
    for (const Candidate &c : candidates) {
        const float ratio = alongOverlapRatio(g.at(i), g.at(c.index));
        if (ratio <= 0)
            continue;
        if (overlapping < 0 || ratio > bestRatio
            || (std::abs(ratio - bestRatio) <= kTie && c.distance < overlapDistance)) {
            overlapping = c.index;
            bestRatio = ratio;
            overlapDistance = c.distance;
        }
    }
    return overlapping;
}

constexpr int kCompareEveryLine = -2;

// The overlap ratio is at most 1. Once a line of ratio 1 is met nearer than
// any line not yet met, the lines of ratio 1 met that near decide, unless a
// line met within the tolerance of ratio 1 is as near as one of them: then
// every line is compared.
int mostOverlappingNear(int i, const QVector<ParagraphLineGeometry> &g, const LineIndex &index)
{
    struct Met
    {
        Candidate candidate;
        float ratio;
    };
    AcrossWalk walk = index.walkFrom(g, i);
    QVector<Met> met;
    float nearestWhole = std::numeric_limits<float>::infinity();
    while (!walk.atEnd() && !(nearestWhole < walk.nextDistance())) {
        const Candidate c = candidateOf(g, i, walk.next());
        const float ratio = alongOverlapRatio(g.at(i), g.at(c.index));
        if (ratio == 1.0f)
            nearestWhole = std::min(nearestWhole, c.distance);
        met.append({ c, ratio });
    }
    if (walk.atEnd())
        return kCompareEveryLine;
    const float unmet = walk.nextDistance();
    QVector<Candidate> whole;
    float farthestWhole = 0;
    for (const Met &m : met) {
        if (m.ratio == 1.0f && m.candidate.distance < unmet) {
            whole.append(m.candidate);
            farthestWhole = std::max(farthestWhole, m.candidate.distance);
        }
    }
    for (const Met &m : met) {
        const bool inWhole = m.ratio == 1.0f && m.candidate.distance < unmet;
        if (!inWhole && m.ratio > 0 && std::abs(m.ratio - 1.0f) <= kTie && !(m.candidate.distance > farthestWhole))
            return kCompareEveryLine;
    }
    std::sort(whole.begin(), whole.end(), byIndex);
    return mostOverlapping(i, g, whole);
}

// The line starting nearest to i's start along, then nearest across, then
// nearest, among the candidates (index order).
int bestAligned(int i, const QVector<ParagraphLineGeometry> &g, const QVector<Candidate> &candidates)
{
    int aligned = -1;
    float bestStart = 0, alignedDc = 0, alignedDistance = 0;
    for (const Candidate &c : candidates) {
        const float start = std::abs(g.at(c.index).minAlong - g.at(i).minAlong);
        const float dc = std::abs(g.at(c.index).centerAcross - g.at(i).centerAcross);
        const bool sameStart = std::abs(start - bestStart) <= kTie;
        const bool sameDc = std::abs(dc - alignedDc) <= kTie;
        if (aligned < 0 || start < bestStart || (sameStart && dc < alignedDc)
            || (sameStart && sameDc && c.distance < alignedDistance)) {
            aligned = c.index;
            bestStart = start;
            alignedDc = dc;
            alignedDistance = c.distance;
        }
    }
    return aligned;
}

// The lines that can be the best aligned: the runs of equal starts nearest
// to i's start (in a chain within the tolerance); where they all start
// equally far, only their lines nearest across.
QVector<int> alignedCandidates(int i, const QVector<ParagraphLineGeometry> &g, const LineIndex &index)
{
    struct Run
    {
        int begin, end;
        float start;
    };
    const int n = g.size();
    const int place = index.byStartPlace.at(i);
    QVector<Run> runs;
    float reach = 0;
    if (index.startRunEnd.at(place) - index.startRunBegin.at(place) > 1)
        runs.append({ index.startRunBegin.at(place), index.startRunEnd.at(place), 0.0f });
    int lowEnd = index.startRunBegin.at(place), highBegin = index.startRunEnd.at(place);
    const auto startAt = [&](int p) { return std::abs(g.at(index.byStart.at(p)).minAlong - g.at(i).minAlong); };
    for (;;) {
        const float low = lowEnd > 0 ? startAt(lowEnd - 1) : std::numeric_limits<float>::infinity();
        const float high = highBegin < n ? startAt(highBegin) : std::numeric_limits<float>::infinity();
        const float next = std::min(low, high);
        if (std::isinf(next) || (!runs.isEmpty() && next > reach + kTie))
            break;
        if (low <= high) {
            const int begin = index.startRunBegin.at(lowEnd - 1);
            runs.append({ begin, lowEnd, low });
            lowEnd = begin;
        } else {
            const int end = index.startRunEnd.at(highBegin);
            runs.append({ highBegin, end, high });
            highBegin = end;
        }
        reach = next;
    }
    const bool equallyFar = std::all_of(runs.begin(), runs.end(),
                                        [&runs](const Run &r) { return r.start == runs.first().start; });
    if (equallyFar) {
        std::vector<AcrossWalk> walks;
        for (const Run &r : runs)
            walks.push_back(index.walkRun(g, i, r.begin, r.end));
        return nearestAcross(walks, [](int) { return true; });
    }
    QVector<int> lines;
    for (const Run &r : runs) {
        for (int p = r.begin; p < r.end; ++p) {
            if (index.byStart.at(p) != i)
                lines.append(index.byStart.at(p));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every line's edges to its twelve nearest lines, the nearest above and
// below, the most overlapping along and the best aligned, nearest first.
// Each is found by a walk over the spatial index that has met every line
// that can win; where the tolerance of the comparisons leaves that open,
// every line is compared. False when the request is cancelled on the way.
bool buildParagraphGraphEdges(ParagraphGraphInput &graph, const LineIndex &index, const QVector<int> &stacked,
                              float gapMedian, float gapSpread, const std::function<bool()> &cancel)
{
    const QVector<ParagraphLineGeometry> &g = graph.geometries;
    const int n = g.size();
    if (n < 2)
        return true;
    // Twelve nearest and up to four more each.
    graph.edges.reserve(n * (kNearestLines + 2));
    graph.baseEdgeFeatures.reserve(n * (kNearestLines + 2));
    graph.advEdgeFeatures.reserve(n * (kNearestLines + 2));
    for (int i = 0; i < n; ++i) {
        if (fires(cancel))
            return false;
        QVector<int> selected = nearestLines(i, g, index);
        for (int side : { -1, 1 }) {
            const QVector<int> near = nearestAcross({ index.walkFrom(g, i) }, [&g, i, side](int j) {
                const float delta = g.at(j).centerAcross - g.at(i).centerAcross;
                return !(side < 0 ? delta >= 0 : delta <= 0);
            });
            const int best = nearestOnSide(i, side, g, candidatesOf(g, i, near));
            if (best >= 0)
                selected.append(best);
        }
        int overlapping = mostOverlappingNear(i, g, index);
        if (overlapping == kCompareEveryLine)
            overlapping = mostOverlapping(i, g, candidatesOf(g, i, everyOtherLine(i, n)));
        if (overlapping >= 0)
            selected.append(overlapping);
        selected.append(bestAligned(i, g, candidatesOf(g, i, alignedCandidates(i, g, index))));

        std::sort(selected.begin(), selected.end());
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
        QVector<Candidate> chosen = candidatesOf(g, i, selected);
        std::stable_sort(chosen.begin(), chosen.end(), candidateBefore);
        for (const Candidate &c : chosen)
            appendEdge(graph, i, c.index, stacked, gapMedian, gapSpread);
    }
    return true;
}

} // namespace

ParagraphGraphInput BuildParagraphGraphInput(const ParagraphDocumentInfo &info)
{
    return BuildParagraphGraphInput(info, {});
}

ParagraphGraphInput BuildParagraphGraphInput(const ParagraphDocumentInfo &info, const std::function<bool()> &cancel)
{
    ParagraphGraphInput graph;
    if (info.lines.isEmpty())
        return graph;
    graph.lines = info.lines;
    const int n = info.lines.size();
    graph.geometries.reserve(n);
    graph.contexts.reserve(n);
    graph.nodeFeatures.reserve(n);
    const float dx = float(info.directionX), dy = float(info.directionY);
    for (const ParagraphLineRecord &line : info.lines) {
        const float length = line.longEdge * line.heightScale;
        graph.nodeFeatures.append({ std::log1p((length > 0 ? length : 0.0f) / 32.0f), line.edgeRatio,
                                    line.foregroundFeature.size() >= 3 ? line.foregroundFeature.at(2) : 0.0f });
        graph.geometries.append(geometry(line, dx, dy));
    }
    const LineIndex index(graph.geometries);
    const QVector<int> stacked = nearestStackedLines(graph.geometries, index, cancel);
    if (stacked.isEmpty())
        return {};
    QVector<float> gaps;
    for (int i = 0; i < n; ++i) {
        if (stacked.at(i) < 0)
            continue;
        const float gap = facingGap(graph.geometries.at(i), graph.geometries.at(stacked.at(i)));
        if (gap > 1e-6f)
            gaps.append(gap);
    }
    float gapMedian = 32.0f, gapSpread = 32.0f;
    if (!gaps.isEmpty()) {
        gapMedian = lowerMedian(gaps, 32.0f);
        QVector<float> deviations;
        for (float gap : gaps)
            deviations.append(std::abs(gap - gapMedian));
        gapSpread = std::max(lowerMedian(deviations, 32.0f), 8.0f);
    }
    float tallest = 0;
    for (const ParagraphLineGeometry &g : graph.geometries)
        tallest = std::max(tallest, g.lineHeight);
    for (int i = 0; i < n; ++i) {
        if (fires(cancel))
            return {};
        graph.contexts.append(lineContext(i, graph.geometries, index, tallest, gapMedian, gapSpread));
    }
    if (!buildParagraphGraphEdges(graph, index, stacked, gapMedian, gapSpread, cancel))
        return {};
    return graph;
}

} // namespace ZorOcr
