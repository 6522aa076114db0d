#include "zorocrgeometry_p.h"
#include "zorocrlayout_p.h"
#include "zorocrprofile_p.h"
#include "zorocrparagraph_p.h"
#include "zorocrtext.h"

#include <QDebug>

#include <atomic>
#include <memory>
#include <cfloat>
#include <cmath>

namespace ZorOcr {

namespace {

QVector<QVector<int>> lineByLine(int lineCount)
{
    QVector<QVector<int>> groups;
    groups.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i)
        groups.append(QVector<int>{ i });
    return groups;
}

// Paragraphs from the paragraph model. Without a model, or when it cannot
// run, every line is a paragraph of its own: the reading order then comes
// from the block order and the global rows, and the text is not lost. Two
// or more lines always make a graph with edges, so one line needs no model.
QVector<QVector<int>> paragraphGroups(const ParagraphDocumentInfo &info, const ParagraphModelParams &params)
{
    const int lineCount = info.lines.size();
    if (lineCount < 2)
        return lineByLine(lineCount);
    if (params.modelPath.isEmpty()) {
        static std::atomic<bool> warned{ false };
        if (!warned.exchange(true))
            qWarning() << "[ZorOcrLayout] No paragraph model: every text line becomes a block of its own.";
        return lineByLine(lineCount);
    }
    try {
        const ParagraphGraphInput graph = BuildParagraphGraphInput(info);
        const ParagraphOnnxResult result = RunParagraphOnnx(graph, params);
        const QVector<QVector<int>> groups = BuildParagraphGroups(graph, result, params);
        return groups.isEmpty() ? lineByLine(lineCount) : groups;
    } catch (const std::exception &e) {
        qWarning() << "[ZorOcrLayout] Paragraph model failed: every text line becomes a block of its own."
                   << "error:" << e.what();
        return lineByLine(lineCount);
    }
}

bool isMeasured(const QVector<float> &feature)
{
    return feature.size() >= 3 && (feature.at(0) != 0.0f || feature.at(1) != 0.0f || feature.at(2) != 0.0f);
}

} // namespace

namespace LayoutDetail {

QColor AverageLineColor(const QVector<int> &group, const QVector<ParagraphLineRecord> &lines, bool foreground)
{
    double sx = 0.0, sy = 0.0, sv = 0.0;
    int count = 0;
    for (int index : group) {
        if (index < 0 || index >= lines.size())
            continue;
        const QVector<float> &feature =
            foreground ? lines.at(index).foregroundFeature : lines.at(index).backgroundFeature;
        // (0, 0, 0) marks a colour that was not measured, not black.
        if (!isMeasured(feature))
            continue;
        sx += feature.at(0);
        sy += feature.at(1);
        sv += feature.at(2);
        ++count;
    }
    if (count == 0)
        return QColor();
    const double mx = sx / count, my = sy / count, mv = sv / count;
    double hue = std::atan2(my, mx) / (2 * M_PI);
    if (hue < 0)
        hue += 1.0;
    const double saturation = std::min(1.0, std::hypot(mx, my));
    return QColor::fromHsvF(hue, saturation, std::clamp(mv, 0.0, 1.0), 1.0);
}

TextBox OrientedBlockBox(const QVector<int> &group, const QVector<ParagraphLineRecord> &lines)
{
    QVector<QPointF> points;
    QPointF sum;
    double weights = 0.0;
    for (int index : group) {
        if (index < 0 || index >= lines.size())
            continue;
        const TextBox &box = lines.at(index).box;
        points += box;
        if (box.size() < 2)
            continue;
        const EdgeMeasure edges = measureOutline(box);
        if (!(edges.longLength > 1e-6 && edges.shortLength > 1e-6 && std::isfinite(edges.shortLength)))
            continue;
        QPointF u = edges.longest / edges.longLength;
        if (u.x() < 0 || (u.y() < 0 && std::abs(u.x()) <= 1e-6))
            u = -u;
        sum += edges.longLength * u;
        weights += edges.longLength;
    }
    if (points.isEmpty())
        return TextBox();
    const QPointF a = weights > 1e-6 && length(sum) > 1e-6 ? sum / length(sum) : QPointF(1, 0);
    const QPointF n(-a.y(), a.x());
    double smin = DBL_MAX, smax = -DBL_MAX, tmin = DBL_MAX, tmax = -DBL_MAX;
    for (const QPointF &p : points) {
        smin = std::min(smin, dot(p, a));
        smax = std::max(smax, dot(p, a));
        tmin = std::min(tmin, dot(p, n));
        tmax = std::max(tmax, dot(p, n));
    }
    return TextBox{ smin * a + tmin * n, smax * a + tmin * n, smax * a + tmax * n, smin * a + tmax * n };
}

} // namespace LayoutDetail

TextBlockList ZorOcrLayout(const cv::Mat &image, const TextBoxList &boxes, const ParagraphModelParams &params,
                           TextDirection direction)
{
    TextBlockList result;
    if (boxes.isEmpty())
        return result;
    std::unique_ptr<StageTimer> timer = std::make_unique<StageTimer>("layout: line features");
    const ParagraphDocumentInfo info = BuildParagraphDocumentInfo(image, boxes);
    if (info.lines.isEmpty())
        return result;
    timer = std::make_unique<StageTimer>("layout: paragraphs");
    const QVector<QVector<int>> groups = paragraphGroups(info, params);
    timer = std::make_unique<StageTimer>("layout: blocks, colours, order");

    result.textDirection = direction;
    result.blocks.reserve(groups.size());
    for (const QVector<int> &group : groups) {
        TextBlock block;
        block.textDirection = direction;
        block.foregroundColor = LayoutDetail::AverageLineColor(group, info.lines, true);
        block.backgroundColor = LayoutDetail::AverageLineColor(group, info.lines, false);
        for (int index : group) {
            TextLine line;
            line.box = info.lines.at(index).box;
            block.textLines.append(line);
        }
        block.box = LayoutDetail::OrientedBlockBox(group, info.lines);
        const QColor background = ResolveOuterRingBackgroundColor(image, block.box, group, info.lines);
        if (background.isValid())
            block.backgroundColor = background;
        const QColor foreground = ResolveBlockForegroundColor(image, block.box, group, info.lines, block.backgroundColor);
        if (foreground.isValid())
            block.foregroundColor = foreground;
        block.textLines = direction != Horizontal ? SortVerticalTextLinesInReadingOrder(block.textLines, RightToLeft)
                                                  : block.getTextLinesInReadingOrder(RightToLeft);
        result.blocks.append(block);
    }
    if (direction == Vertical) {
        result = SortVerticalTextBlocksInReadingOrder(result, RightToLeft);
    } else {
        QVector<QRectF> rects;
        for (const TextBlock &block : result.blocks)
            rects.append(block.boundingRect());
        QList<TextBlock> ordered;
        for (int index : HorizontalReadingOrder(rects))
            ordered.append(result.blocks.at(index));
        result.blocks = ordered;
    }
    ResolveTextAlignments(&result);
    return result;
}

} // namespace ZorOcr
