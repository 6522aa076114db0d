#include "zorocrgeometry_p.h"
#include "zorocrreadingorder_p.h"
#include "zorocrtext.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace ZorOcr {

namespace {

struct BlockFrame
{
    QPointF centre;
    QPointF along{ 1, 0 };
    QPointF down{ 0, 1 };
};

BlockFrame blockFrame(const TextBox &box)
{
    BlockFrame frame;
    if (!box.isEmpty()) {
        for (const QPointF &p : box)
            frame.centre += p;
        frame.centre /= double(box.size());
    }
    if (box.size() >= 2)
        frame.along = canonicalHorizontal(normalised(box.at(1) - box.at(0), QPointF(1, 0)));
    const QPointF perpendicular(-frame.along.y(), frame.along.x());
    frame.down = perpendicular;
    if (box.size() >= 4) {
        const QPointF edge = box.at(3) - box.at(0);
        if (length(edge) > kGeometryEpsilon)
            frame.down = edge / length(edge);
    }
    if (dot(perpendicular, frame.down) < 0)
        frame.down = -frame.down;
    return frame;
}

struct LineMetrics
{
    int index = 0;
    QPointF direction{ 1, 0 };
    double edgeLength = 0.0;
    double minAlong = 0, maxAlong = 0, minAcross = 0, maxAcross = 0;
    double centerAlong = 0, centerAcross = 0, height = 0;
};

LineMetrics lineMetrics(const TextLine &line, int index, const BlockFrame &frame)
{
    LineMetrics m;
    m.index = index;
    const EdgeMeasure edges = measureOutline(line.box);
    if (line.box.size() >= 2) {
        m.direction = canonicalHorizontal(normalised(edges.longest, QPointF(1, 0)));
        m.edgeLength = edges.longLength;
    }
    if (line.box.isEmpty())
        return m;
    m.minAlong = m.minAcross = std::numeric_limits<double>::max();
    m.maxAlong = m.maxAcross = std::numeric_limits<double>::lowest();
    for (const QPointF &q : line.box) {
        const double along = dot(q - frame.centre, frame.along);
        const double across = dot(q - frame.centre, frame.down);
        m.minAlong = std::min(m.minAlong, along);
        m.maxAlong = std::max(m.maxAlong, along);
        m.minAcross = std::min(m.minAcross, across);
        m.maxAcross = std::max(m.maxAcross, across);
    }
    m.centerAlong = (m.minAlong + m.maxAlong) / 2;
    m.centerAcross = (m.minAcross + m.maxAcross) / 2;
    m.height = std::max(kGeometryEpsilon, m.maxAcross - m.minAcross);
    return m;
}

bool shareRow(const LineMetrics &a, const LineMetrics &b)
{
    const double overlap = std::min(a.maxAcross, b.maxAcross) - std::max(a.minAcross, b.minAcross);
    return overlap > 0 && overlap / std::max(kGeometryEpsilon, std::min(a.height, b.height)) >= 0.5;
}

VisualTextLineRowInfo rowInfo(const QList<TextLine> &lines, const QVector<LineMetrics> &metrics)
{
    VisualTextLineRowInfo info;
    info.lines = lines;
    for (const TextLine &line : lines)
        info.points += QPolygonF(line.box);
    info.boundingRect = info.points.isEmpty() ? QRectF() : info.points.boundingRect();
    if (info.points.isEmpty()) {
        info.center = info.boundingRect.center();
    } else {
        QPointF sum;
        for (const QPointF &p : info.points)
            sum += p;
        info.center = sum / double(info.points.size());
    }
    QPointF sum;
    bool contributed = false;
    for (const LineMetrics &m : metrics) {
        if (m.edgeLength > 0) {
            sum += m.edgeLength * m.direction;
            contributed = true;
        }
    }
    info.direction = canonicalHorizontal(normalised(contributed ? sum : QPointF(1, 0), QPointF(1, 0)));
    if (!info.points.isEmpty()) {
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        for (const QPointF &p : info.points) {
            lo = std::min(lo, dot(p, info.direction));
            hi = std::max(hi, dot(p, info.direction));
        }
        info.extentAlong = std::max(kGeometryEpsilon, hi - lo);
    }
    return info;
}

struct VerticalMetrics
{
    const TextLine *line = nullptr;
    double minAxis = 0, maxAxis = 0, minAcross = 0, maxAcross = 0, centerAxis = 0, centerAcross = 0;
};

// Larger across values first when reading right to left.
bool acrossFirst(double a, double b, VerticalReadingOrder order)
{
    return order == RightToLeft ? a > b : a < b;
}

} // namespace

BlockVisualRows BuildBlockVisualTextLineRows(const TextBlock &block)
{
    BlockVisualRows result;
    const BlockFrame frame = blockFrame(block.box);
    QVector<LineMetrics> metrics;
    metrics.reserve(block.textLines.size());
    for (int i = 0; i < block.textLines.size(); ++i)
        metrics.append(lineMetrics(block.textLines.at(i), i, frame));

    QVector<LineMetrics> sorted = metrics;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LineMetrics &a, const LineMetrics &b) {
        if (std::abs(a.centerAcross - b.centerAcross) > kGeometryEpsilon)
            return a.centerAcross < b.centerAcross;
        return a.minAlong < b.minAlong;
    });
    QVector<QVector<LineMetrics>> rows;
    for (const LineMetrics &m : sorted) {
        auto row = std::find_if(rows.begin(), rows.end(), [&m](const QVector<LineMetrics> &members) {
            return std::all_of(members.begin(), members.end(),
                               [&m](const LineMetrics &other) { return shareRow(m, other); });
        });
        if (row == rows.end())
            rows.append(QVector<LineMetrics>{ m });
        else
            row->append(m);
    }
    for (QVector<LineMetrics> &row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const LineMetrics &a, const LineMetrics &b) {
            if (a.minAlong != b.minAlong)
                return a.minAlong < b.minAlong;
            if (a.minAcross != b.minAcross)
                return a.minAcross < b.minAcross;
            if (a.centerAcross != b.centerAcross)
                return a.centerAcross < b.centerAcross;
            return a.centerAlong < b.centerAlong;
        });
        QList<TextLine> lines;
        for (const LineMetrics &m : row)
            lines.append(block.textLines.at(m.index));
        result.rows.append(lines);
        result.infos.append(rowInfo(lines, row));
    }
    return result;
}

QPointF EstimateVerticalColumnAxis(const QList<TextLine> &lines)
{
    QPointF sum;
    double total = 0.0;
    for (const TextLine &line : lines) {
        if (line.box.size() < 2)
            continue;
        const EdgeMeasure edges = measureOutline(line.box);
        const QPointF direction = canonicalHorizontal(normalised(edges.longest, QPointF(1, 0)));
        if (edges.longLength <= kGeometryEpsilon)
            continue;
        sum += edges.longLength * canonicalVertical(normalised(direction, QPointF(0, 1)));
        total += edges.longLength;
    }
    if (total <= kGeometryEpsilon)
        return QPointF(0, 1);
    return canonicalVertical(normalised(sum, QPointF(0, 1)));
}

QPointF TextBlockCenter(const TextBlock &block)
{
    QPointF sum;
    int count = 0;
    for (const QPointF &p : block.box) {
        sum += p;
        ++count;
    }
    if (count == 0) {
        for (const TextLine &line : block.textLines) {
            for (const QPointF &p : line.box) {
                sum += p;
                ++count;
            }
        }
    }
    return count == 0 ? QPointF() : sum / double(count);
}

QList<TextLine> SortVerticalTextLinesInReadingOrder(const QList<TextLine> &lines, VerticalReadingOrder order)
{
    const QPointF axis = EstimateVerticalColumnAxis(lines);
    const QPointF across(axis.y(), -axis.x());
    QVector<VerticalMetrics> metrics;
    for (const TextLine &line : lines) {
        if (line.box.isEmpty())
            continue;
        VerticalMetrics m;
        m.line = &line;
        m.minAxis = m.minAcross = std::numeric_limits<double>::max();
        m.maxAxis = m.maxAcross = std::numeric_limits<double>::lowest();
        for (const QPointF &p : line.box) {
            m.minAxis = std::min(m.minAxis, dot(p, axis));
            m.maxAxis = std::max(m.maxAxis, dot(p, axis));
            m.minAcross = std::min(m.minAcross, dot(p, across));
            m.maxAcross = std::max(m.maxAcross, dot(p, across));
        }
        m.centerAxis = (m.minAxis + m.maxAxis) / 2;
        m.centerAcross = (m.minAcross + m.maxAcross) / 2;
        metrics.append(m);
    }
    std::stable_sort(metrics.begin(), metrics.end(), [order](const VerticalMetrics &a, const VerticalMetrics &b) {
        if (std::abs(a.centerAcross - b.centerAcross) > kGeometryEpsilon)
            return acrossFirst(a.centerAcross, b.centerAcross, order);
        return a.centerAxis < b.centerAxis;
    });
    QVector<QVector<VerticalMetrics>> columns;
    auto accepts = [](const VerticalMetrics &a, const VerticalMetrics &b) {
        const double overlap = std::min(a.maxAcross, b.maxAcross) - std::max(a.minAcross, b.minAcross);
        const double narrower = std::min(a.maxAcross - a.minAcross, b.maxAcross - b.minAcross);
        return overlap > 0 && overlap / std::max(kGeometryEpsilon, narrower) >= 0.5;
    };
    for (const VerticalMetrics &m : metrics) {
        auto column = std::find_if(columns.begin(), columns.end(), [&](const QVector<VerticalMetrics> &members) {
            return std::all_of(members.begin(), members.end(),
                               [&](const VerticalMetrics &other) { return accepts(m, other); });
        });
        if (column == columns.end())
            columns.append(QVector<VerticalMetrics>{ m });
        else
            column->append(m);
    }
    QList<TextLine> result;
    for (QVector<VerticalMetrics> &column : columns) {
        std::stable_sort(column.begin(), column.end(), [order](const VerticalMetrics &a, const VerticalMetrics &b) {
            if (std::abs(a.centerAxis - b.centerAxis) > kGeometryEpsilon)
                return a.centerAxis < b.centerAxis;
            return acrossFirst(a.centerAcross, b.centerAcross, order);
        });
        for (const VerticalMetrics &m : column)
            result.append(*m.line);
    }
    return result;
}

TextBlockList SortVerticalTextBlocksInReadingOrder(const TextBlockList &list, VerticalReadingOrder order)
{
    QList<TextLine> allLines;
    for (const TextBlock &block : list.blocks)
        allLines += block.textLines;
    const QPointF axis = EstimateVerticalColumnAxis(allLines);
    const QPointF across(axis.y(), -axis.x());
    QVector<QPair<QPointF, int>> centres;
    for (int i = 0; i < list.blocks.size(); ++i)
        centres.append({ TextBlockCenter(list.blocks.at(i)), i });
    std::stable_sort(centres.begin(), centres.end(), [&](const QPair<QPointF, int> &a, const QPair<QPointF, int> &b) {
        const double na = dot(a.first, across), nb = dot(b.first, across);
        if (std::abs(na - nb) > kGeometryEpsilon)
            return acrossFirst(na, nb, order);
        return dot(a.first, axis) < dot(b.first, axis);
    });
    TextBlockList sorted = list;
    sorted.blocks.clear();
    for (const auto &centre : centres)
        sorted.blocks.append(list.blocks.at(centre.second));
    return sorted;
}

TextLineRows TextBlock::getTextLineRowsInReadingOrder(VerticalReadingOrder order) const
{
    if (textDirection == Vertical) {
        TextLineRows rows;
        for (const TextLine &line : SortVerticalTextLinesInReadingOrder(textLines, order))
            rows.append(QList<TextLine>{ line });
        return rows;
    }
    return BuildBlockVisualTextLineRows(*this).rows;
}

QList<TextLine> TextBlock::getTextLinesInReadingOrder(VerticalReadingOrder order) const
{
    QList<TextLine> lines;
    for (const QList<TextLine> &row : getTextLineRowsInReadingOrder(order))
        lines += row;
    return lines;
}

} // namespace ZorOcr
