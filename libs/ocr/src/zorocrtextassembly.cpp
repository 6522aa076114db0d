#include "zorocrgeometry_p.h"
#include "zorocrreadingorder_p.h"
#include "zorocrtext.h"

#include <algorithm>
#include <limits>

namespace ZorOcr {

namespace {

constexpr double kCos20Degrees = 0.9396926207859084;

struct SplitLists
{
    TextBlockList horizontal;
    TextBlockList vertical;
};

SplitLists splitMixed(const TextBlockList &list)
{
    SplitLists split;
    split.horizontal.textDirection = Horizontal;
    split.vertical.textDirection = Vertical;
    for (const TextBlock &block : list.blocks)
        (block.textDirection == Vertical ? split.vertical : split.horizontal).blocks.append(block);
    return split;
}

struct Range
{
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
};

Range project(const QPolygonF &points, const QPointF &axis)
{
    Range r;
    for (const QPointF &p : points) {
        r.lo = std::min(r.lo, dot(p, axis));
        r.hi = std::max(r.hi, dot(p, axis));
    }
    return r;
}

bool shareGlobalRow(const VisualTextLineRowInfo &a, const VisualTextLineRowInfo &b)
{
    if (a.points.isEmpty() || b.points.isEmpty())
        return false;
    if (dot(a.direction, b.direction) < kCos20Degrees)
        return false;
    const QPointF m = canonicalHorizontal(normalised(a.direction + b.direction, QPointF(1, 0)));
    const QPointF n(-m.y(), m.x());
    const Range ra = project(a.points, n), rb = project(b.points, n);
    const double overlap = std::min(ra.hi, rb.hi) - std::max(ra.lo, rb.lo);
    if (overlap <= 0)
        return false;
    return overlap / std::min(std::max(kGeometryEpsilon, ra.hi - ra.lo), std::max(kGeometryEpsilon, rb.hi - rb.lo)) >= 0.5;
}

TextLineRows horizontalGlobalRows(const TextBlockList &list)
{
    QVector<VisualTextLineRowInfo> pool;
    for (const TextBlock &block : list.blocks)
        pool += BuildBlockVisualTextLineRows(block).infos;
    if (pool.isEmpty())
        return {};
    // Side-by-side columns of text are separate regions: a row never joins
    // two of them, and a region is read before the next.
    QVector<QRectF> rects;
    for (const VisualTextLineRowInfo &info : pool)
        rects.append(info.boundingRect);
    const QVector<int> regionOf = ReadingRegions(rects);

    QVector<int> order(pool.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (regionOf.at(a) != regionOf.at(b))
            return regionOf.at(a) < regionOf.at(b);
        if (std::abs(pool.at(a).center.y() - pool.at(b).center.y()) > kGeometryEpsilon)
            return pool.at(a).center.y() < pool.at(b).center.y();
        return pool.at(a).boundingRect.left() < pool.at(b).boundingRect.left();
    });
    QVector<QVector<int>> rows;
    for (int i : order) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const QVector<int> &members) {
            return std::all_of(members.begin(), members.end(), [&](int j) {
                return regionOf.at(i) == regionOf.at(j) && shareGlobalRow(pool.at(i), pool.at(j));
            });
        });
        if (row == rows.end())
            rows.append(QVector<int>{ i });
        else
            row->append(i);
    }

    TextLineRows result;
    for (QVector<int> &row : rows) {
        QPointF sum;
        double weights = 0.0;
        for (int i : row) {
            const double w = std::max(kGeometryEpsilon, pool.at(i).extentAlong);
            sum += w * pool.at(i).direction;
            weights += w;
        }
        const QPointF d = weights <= kGeometryEpsilon ? pool.at(row.first()).direction
                                          : canonicalHorizontal(normalised(sum, QPointF(1, 0)));
        const QPointF n(-d.y(), d.x());
        auto minimum = [](const QPolygonF &points, const QPointF &axis) {
            return points.isEmpty() ? 0.0 : project(points, axis).lo;
        };
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
            const VisualTextLineRowInfo &ra = pool.at(a), &rb = pool.at(b);
            const double da = minimum(ra.points, d), db = minimum(rb.points, d);
            if (da != db)
                return da < db;
            const double na = minimum(ra.points, n), nb = minimum(rb.points, n);
            if (na != nb)
                return na < nb;
            if (ra.center.y() != rb.center.y())
                return ra.center.y() < rb.center.y();
            return ra.center.x() < rb.center.x();
        });
        QList<TextLine> lines;
        for (int i : row)
            lines += pool.at(i).lines;
        result.append(lines);
    }
    return result;
}

} // namespace

TextLineRows BuildGlobalVisualTextLineRows(const TextBlockList &list, VerticalReadingOrder order)
{
    if (list.textDirection == Mixed) {
        const SplitLists split = splitMixed(list);
        return BuildGlobalVisualTextLineRows(split.horizontal, order)
             + BuildGlobalVisualTextLineRows(split.vertical, order);
    }
    if (list.textDirection == Vertical) {
        QList<TextLine> lines;
        for (const TextBlock &block : list.blocks)
            lines += block.textLines;
        TextLineRows rows;
        for (const TextLine &line : SortVerticalTextLinesInReadingOrder(lines, order))
            rows.append(QList<TextLine>{ line });
        return rows;
    }
    return horizontalGlobalRows(list);
}

QString FormatTextLineRows(const TextLineRows &rows, LayoutType layout)
{
    QString text;
    if (layout == Auto) {
        for (int r = 0; r < rows.size(); ++r) {
            const QList<TextLine> &row = rows.at(r);
            for (int i = 0; i < row.size(); ++i) {
                text += row.at(i).text;
                const bool lastOfRow = i == row.size() - 1;
                if (lastOfRow && r == rows.size() - 1)
                    break;
                text += lastOfRow ? QStringLiteral("\n") : QStringLiteral(" ");
            }
        }
        return text;
    }
    QStringList texts;
    for (const QList<TextLine> &row : rows) {
        for (const TextLine &line : row)
            texts.append(line.text);
    }
    return texts.join(layout == MultiLine ? QStringLiteral("\n") : QStringLiteral(" "));
}

QString TextBlock::getText(LayoutType layout, VerticalReadingOrder order) const
{
    return FormatTextLineRows(getTextLineRowsInReadingOrder(order), layout);
}

namespace {

// Chinese and Japanese are written without blanks between words.
bool writtenWithoutBlanks(QChar c)
{
    const QChar::Script script = c.script();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana
        || (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
}

} // namespace

// A paragraph's lines in reading order. A blank joins two lines unless one
// side of the join is written without blanks (or is one already): the last
// word of a line and the first of the next stay two words.
QString TextBlock::getConcatenatedTextInReadingOrder(bool trim, VerticalReadingOrder order) const
{
    QString text;
    for (const TextLine &line : getTextLinesInReadingOrder(order)) {
        const QString part = trim ? line.text.trimmed() : line.text;
        if (part.isEmpty())
            continue;
        if (!text.isEmpty() && !text.back().isSpace() && !part.front().isSpace() && !writtenWithoutBlanks(text.back())
            && !writtenWithoutBlanks(part.front()))
            text += QLatin1Char(' ');
        text += part;
    }
    return text;
}

QString TextBlockList::getText(LayoutType layout, PunctuationType punctuation, VerticalReadingOrder order) const
{
    QString text;
    if (textDirection == Mixed) {
        SplitLists split = splitMixed(*this);
        const QString h = split.horizontal.getText(layout, NoAction, order).trimmed();
        split.vertical = SortVerticalTextBlocksInReadingOrder(split.vertical, order);
        const QString v = split.vertical.getText(layout, NoAction, order).trimmed();
        text = h;
        if (!h.isEmpty() && !v.isEmpty())
            text += QStringLiteral("\n\n");
        text += v;
    } else if (layout != Auto) {
        text = FormatTextLineRows(BuildGlobalVisualTextLineRows(*this, order), layout);
    } else {
        const QList<TextBlock> ordered =
            textDirection == Vertical ? SortVerticalTextBlocksInReadingOrder(*this, order).blocks : blocks;
        for (const TextBlock &block : ordered) {
            const QString part = block.getConcatenatedTextInReadingOrder(true, order).trimmed();
            if (part.isEmpty())
                continue;
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += part;
        }
    }
    return PunctuationHandle(text, punctuation);
}

} // namespace ZorOcr
