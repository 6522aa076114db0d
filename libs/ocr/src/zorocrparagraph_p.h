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
// The room, in line heights, a line of a paragraph may end short of the
// paragraph's widest line: a wrap breaks a line only where the next word does
// not fit, and a long word takes about this room.
constexpr float kParagraphWrapSlackLimit = 6.0f;
// Each group cut after every line, but its last in reading order, that ends
// more than that room short of the group's widest line: such a line was
// broken on purpose (a list's item, a menu's entry, a label), so the line
// after it starts a paragraph of its own. Lines that start together (the
// first may be indented) are measured at their far end; others (centred, or
// set to the far side) by the room both ends leave, halved. Boxes side by
// side on one row count as one line. Groups of one line stay. Only the
// group's own lines set its widest: the lines around it may be of another
// width (a form's rows over a wrapped description), and two rows of a list
// whose upper one is the wider stay as a short paragraph would.
ZOROCR2_TESTS_EXPORT QVector<QVector<int>> CutAtDeliberateBreaks(const QVector<QVector<int>> &groups,
                                                                 const QVector<ParagraphLineGeometry> &geometries);
} // namespace ParagraphDetail

} // namespace ZorOcr
