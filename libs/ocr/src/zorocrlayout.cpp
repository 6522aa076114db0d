#include "zorocrgeometry_p.h"
#include "zorocrlayout_p.h"
#include "zorocrprofile_p.h"
#include "zorocrparagraph_p.h"
#include "zorocrtext.h"

#include <QDebug>
#include <QPolygonF>

#include <atomic>
#include <memory>
#include <cfloat>
#include <cmath>
#include <numeric>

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
QVector<QVector<int>> paragraphGroups(const ParagraphDocumentInfo &info, const ParagraphModelParams &params,
                                      const QVector<int> &columnOfLine, const std::function<bool()> &cancel)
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
        const ParagraphGraphInput graph = BuildParagraphGraphInput(info, cancel);
        if (graph.lines.isEmpty())
            return lineByLine(lineCount);
        const ParagraphOnnxResult result = RunParagraphOnnx(graph, params);
        const QVector<QVector<int>> groups = BuildParagraphGroups(graph, result, params, columnOfLine);
        return groups.isEmpty() ? lineByLine(lineCount) : groups;
    } catch (const std::exception &e) {
        qWarning() << "[ZorOcrLayout] Paragraph model failed: every text line becomes a block of its own."
                   << "error:" << e.what();
        return lineByLine(lineCount);
    }
}

// The column analysis of the lines: their reading regions and their order
// (regions in turn, inside one rows top to bottom, a row left to right).
// Vertical text is one region in detection order here; its blocks are
// ordered by its own rule.
struct LineReading
{
    QVector<int> regionOf;
    QVector<int> position; // of every line in the reading order
};

LineReading readLines(const ParagraphDocumentInfo &info, TextDirection direction)
{
    const int n = info.lines.size();
    LineReading reading;
    reading.regionOf = QVector<int>(n, 0);
    reading.position = QVector<int>(n, 0);
    if (direction != Horizontal) {
        std::iota(reading.position.begin(), reading.position.end(), 0);
        return reading;
    }
    QVector<QRectF> rects;
    rects.reserve(n);
    for (const ParagraphLineRecord &line : info.lines)
        rects.append(QPolygonF(line.box).boundingRect());
    reading.regionOf = ReadingRegions(rects);
    const QVector<int> order = HorizontalReadingOrder(rects, reading.regionOf);
    for (int p = 0; p < order.size(); ++p)
        reading.position[order.at(p)] = p;
    return reading;
}

// A paragraph is read in one run: where the reading order puts a line of
// another paragraph between two of its lines (a form's field values stacked
// beside their labels), it is cut there. The paragraphs then follow the
// reading order of their first lines.
QVector<QVector<int>> inReadingOrder(const QVector<QVector<int>> &groups, const QVector<int> &position)
{
    QVector<QVector<int>> runs;
    for (QVector<int> members : groups) {
        std::stable_sort(members.begin(), members.end(),
                         [&position](int a, int b) { return position.at(a) < position.at(b); });
        int start = 0;
        for (int k = 1; k <= members.size(); ++k) {
            if (k == members.size() || position.at(members.at(k)) != position.at(members.at(k - 1)) + 1) {
                runs.append(members.mid(start, k - start));
                start = k;
            }
        }
    }
    std::stable_sort(runs.begin(), runs.end(), [&position](const QVector<int> &a, const QVector<int> &b) {
        return position.at(a.first()) < position.at(b.first());
    });
    return runs;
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
                           TextDirection direction, const std::function<bool()> &cancel)
{
    TextBlockList result;
    if (boxes.isEmpty())
        return result;
    std::unique_ptr<StageTimer> timer = std::make_unique<StageTimer>("layout: line features");
    const ParagraphDocumentInfo info = BuildParagraphDocumentInfo(image, boxes);
    if (info.lines.isEmpty())
        return result;
    timer = std::make_unique<StageTimer>("layout: paragraphs");
    const LineReading reading = readLines(info, direction);
    QVector<QVector<int>> groups = paragraphGroups(info, params, reading.regionOf, cancel);
    if (direction == Horizontal)
        groups = inReadingOrder(groups, reading.position);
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
    if (direction == Vertical)
        result = SortVerticalTextBlocksInReadingOrder(result, RightToLeft);
    ResolveTextAlignments(&result);
    return result;
}

} // namespace ZorOcr
