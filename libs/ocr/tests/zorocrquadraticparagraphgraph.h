#pragma once

// The paragraph graph as first written: every pair of lines compared, the
// reference the spatial index in the library is checked against.

#include "zorocrparagraph_p.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZorOcr {

namespace QuadraticReference {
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

QVector<int> nearestStackedLines(const QVector<ParagraphLineGeometry> &g)
{
    const int n = g.size();
    QVector<int> stacked(n, -1);
    for (int i = 0; i < n; ++i) {
        int best = -1;
        int bestApart = 0;
        float bestDc = 0, bestDa = 0;
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const int apart = alongOverlapRatio(g.at(i), g.at(j)) <= 0.1f ? 1 : 0;
            const float dc = std::abs(g.at(j).centerAcross - g.at(i).centerAcross);
            const float da = std::abs(g.at(j).centerAlong - g.at(i).centerAlong);
            bool better = best < 0 || apart < bestApart;
            if (!better && apart == bestApart) {
                better = dc < bestDc || (std::abs(dc - bestDc) <= 1e-6f && da < bestDa);
            }
            if (better) {
                best = j;
                bestApart = apart;
                bestDc = dc;
                bestDa = da;
            }
        }
        stacked[i] = best;
    }
    return stacked;
}

ParagraphLineContext lineContext(int i, const QVector<ParagraphLineGeometry> &g, float gapMedian, float gapSpread)
{
    ParagraphLineContext context;
    const ParagraphLineGeometry &line = g.at(i);
    const float h = std::max(line.lineHeight, 1e-6f);
    const float spread = std::max(gapSpread, 1e-6f);
    QVector<float> starts{ line.minAlong }, ends{ line.maxAlong }, extents{ line.extentAlong };
    int above = -1, below = -1;
    float aboveRatio = 0, belowRatio = 0, aboveDc = 0, belowDc = 0;
    for (int j = 0; j < g.size(); ++j) {
        if (j == i)
            continue;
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

void buildParagraphGraphEdges(ParagraphGraphInput &graph, const QVector<int> &stacked, float gapMedian, float gapSpread)
{
    const QVector<ParagraphLineGeometry> &g = graph.geometries;
    const int n = g.size();
    for (int i = 0; i < n; ++i) {
        QVector<Candidate> candidates;
        for (int j = 0; j < n; ++j) {
            if (j != i)
                candidates.append({ std::hypot(g.at(i).centerAlong - g.at(j).centerAlong,
                                               g.at(i).centerAcross - g.at(j).centerAcross), j });
        }
        if (candidates.isEmpty())
            continue;
        QVector<Candidate> sorted = candidates;
        std::stable_sort(sorted.begin(), sorted.end(), candidateBefore);
        QSet<int> selected;
        for (int k = 0; k < std::min(12, sorted.size()); ++k)
            selected.insert(sorted.at(k).index);

        // Nearest above and below across the text.
        for (int side : { -1, 1 }) {
            int best = -1;
            float bestDc = 0, bestDistance = 0;
            for (const Candidate &c : candidates) {
                const float delta = g.at(c.index).centerAcross - g.at(i).centerAcross;
                if (side < 0 ? delta >= 0 : delta <= 0)
                    continue;
                const float dc = std::abs(delta);
                if (best < 0 || dc < bestDc || (std::abs(dc - bestDc) <= 1e-6f && c.distance < bestDistance)) {
                    best = c.index;
                    bestDc = dc;
                    bestDistance = c.distance;
                }
            }
            if (best >= 0)
                selected.insert(best);
        }
        int overlapping = -1;
        float bestRatio = 0, overlapDistance = 0;
        for (const Candidate &c : candidates) {
            const float ratio = alongOverlapRatio(g.at(i), g.at(c.index));
            if (ratio <= 0)
                continue;
            if (overlapping < 0 || ratio > bestRatio
                || (std::abs(ratio - bestRatio) <= 1e-6f && c.distance < overlapDistance)) {
                overlapping = c.index;
                bestRatio = ratio;
                overlapDistance = c.distance;
            }
        }
        if (overlapping >= 0)
            selected.insert(overlapping);
        int aligned = -1;
        float bestStart = 0, alignedDc = 0, alignedDistance = 0;
        for (const Candidate &c : candidates) {
            const float start = std::abs(g.at(c.index).minAlong - g.at(i).minAlong);
            const float dc = std::abs(g.at(c.index).centerAcross - g.at(i).centerAcross);
            const bool sameStart = std::abs(start - bestStart) <= 1e-6f;
            const bool sameDc = std::abs(dc - alignedDc) <= 1e-6f;
            if (aligned < 0 || start < bestStart || (sameStart && dc < alignedDc)
                || (sameStart && sameDc && c.distance < alignedDistance)) {
                aligned = c.index;
                bestStart = start;
                alignedDc = dc;
                alignedDistance = c.distance;
            }
        }
        selected.insert(aligned);

        QVector<Candidate> chosen;
        for (const Candidate &c : candidates) {
            if (selected.contains(c.index))
                chosen.append(c);
        }
        std::stable_sort(chosen.begin(), chosen.end(), candidateBefore);
        for (const Candidate &c : chosen)
            appendEdge(graph, i, c.index, stacked, gapMedian, gapSpread);
    }
}

} // namespace

inline ParagraphGraphInput QuadraticParagraphGraphInput(const ParagraphDocumentInfo &info)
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
    const QVector<int> stacked = nearestStackedLines(graph.geometries);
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
    for (int i = 0; i < n; ++i)
        graph.contexts.append(lineContext(i, graph.geometries, gapMedian, gapSpread));
    buildParagraphGraphEdges(graph, stacked, gapMedian, gapSpread);
    return graph;
}

} // namespace QuadraticReference

} // namespace ZorOcr
