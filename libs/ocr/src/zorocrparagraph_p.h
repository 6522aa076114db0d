#pragma once

// The paragraph model's way: a graph over the text lines of one direction
// group (node and edge features), one model run scoring every edge, and the
// grouping of lines into paragraphs from those scores.

#include "zorocr2_export.h"
#include "zorocrlayout_p.h"

#include <QPair>
#include <QVector>

namespace ZorOcr {

struct ParagraphLineGeometry
{
    float minAlong = 0, maxAlong = 0, minAcross = 0, maxAcross = 0;
    float centerAlong = 0, centerAcross = 0, extentAlong = 0, extentAcross = 0;
    float lineHeight = 32;
    float edgeRatio = 0;
    float logLength = 0;
    QVector<float> foregroundFeature;
    QVector<float> backgroundFeature;
    QVector<float> contrastFeature;
};

struct ParagraphLineContext
{
    float startOffset = 0;
    float endOffset = 0;
    float extentRank = 0.5f;
    float regularGapCount = 0;
    float gapAsymmetry = 0;
};

struct ParagraphGraphInput
{
    QVector<ParagraphLineRecord> lines;
    QVector<ParagraphLineGeometry> geometries;
    QVector<ParagraphLineContext> contexts;
    QVector<QVector<float>> nodeFeatures;      // 3 per line
    QVector<QPair<int, int>> edges;            // (line, neighbour)
    QVector<QVector<float>> baseEdgeFeatures;  // 2 per edge
    QVector<QVector<float>> advEdgeFeatures;   // 17 per edge
};

struct ParagraphOnnxResult
{
    QVector<float> edgeScores;
    bool outputIsProbability = false;
    bool hasClusteringThreshold = false;
    float clusteringThreshold = 0.0f;
};

ZOROCR2_EXPORT ParagraphGraphInput BuildParagraphGraphInput(const ParagraphDocumentInfo &info);
// A request cancelled while the graph is built: an empty graph (no lines).
ZOROCR2_EXPORT ParagraphGraphInput BuildParagraphGraphInput(const ParagraphDocumentInfo &info,
                                                            const std::function<bool()> &cancel);
ZOROCR2_EXPORT ParagraphOnnxResult RunParagraphOnnx(const ParagraphGraphInput &graph, const ParagraphModelParams &params);
// `columnOfLine` (empty: one column) holds the reading region of every line:
// a paragraph never joins lines of two regions.
ZOROCR2_EXPORT QVector<QVector<int>> BuildParagraphGroups(const ParagraphGraphInput &graph,
                                                          const ParagraphOnnxResult &result,
                                                          const ParagraphModelParams &params,
                                                          const QVector<int> &columnOfLine = {});

namespace ParagraphDetail {
ZOROCR2_TESTS_EXPORT bool CheckParagraphLinkFeatures(const QVector<QPair<QVector<float>, QVector<float>>> &features);
// The gap between two lines that stand one under the other (each the
// other's nearest), over their height, above which they are never one
// paragraph: a paragraph's lines are at most double spaced.
constexpr float kParagraphGapLimit = 1.2f;
// Whether the two lines stand one under the other with a gap over that limit.
ZOROCR2_TESTS_EXPORT bool SeparatedByBlankSpace(const QVector<QPair<QVector<float>, QVector<float>>> &features);
} // namespace ParagraphDetail

} // namespace ZorOcr
