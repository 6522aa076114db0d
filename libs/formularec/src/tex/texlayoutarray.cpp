#include "texlayout_p.h"

#include <algorithm>

namespace tex {

namespace {

bool isAlignFamily(const QString &name)
{
    return name.startsWith(QLatin1String("align")) || name == QLatin1String("split")
        || name.startsWith(QLatin1String("eqnarray"));
}

bool isDisplayFamily(const QString &name)
{
    return isAlignFamily(name) || name.startsWith(QLatin1String("gather")) || name.startsWith(QLatin1String("multline"))
        || name.startsWith(QLatin1String("equation")) || name == QLatin1String("dcases");
}

// Column alignments and the vertical rules before each column (and after the last).
struct ColumnSpec
{
    QString align;
    std::vector<int> rulesBefore;
};

ColumnSpec parseColumns(const QString &spec)
{
    ColumnSpec columns;
    int rules = 0;
    for (QChar c : spec) {
        if (c == QLatin1Char('|')) {
            ++rules;
        } else if (c == QLatin1Char('l') || c == QLatin1Char('c') || c == QLatin1Char('r')) {
            columns.align.append(c);
            columns.rulesBefore.push_back(rules);
            rules = 0;
        }
    }
    columns.rulesBefore.push_back(rules);
    return columns;
}

bool isFill(const AtomPtr &atom)
{
    return atom->kind == AtomKind::Space && atom->text == QLatin1String("hfill");
}

// \hfill before a cell's content sets it right, after it left, on both
// sides centred; a cell without one keeps its column's alignment.
QChar cellAlignment(const AtomList &cell, QChar column)
{
    const bool before = !cell.empty() && isFill(cell.front());
    const bool after = !cell.empty() && isFill(cell.back());
    if (before && after && cell.size() > 1)
        return QLatin1Char('c');
    if (before)
        return QLatin1Char('r');
    return after ? QLatin1Char('l') : column;
}

} // namespace

BoxPtr MathLayout::layoutArray(const Atom &atom, MathStyle style)
{
    const QString &name = atom.text;
    const bool small = name == QLatin1String("smallmatrix") || name == QLatin1String("subarray");
    const MathStyle cellStyle{small ? 2 : isDisplayFamily(name) ? 0 : 1, false};
    const bool align = isAlignFamily(name);
    size_t columnCount = 0;
    for (const auto &row : atom.rows)
        columnCount = std::max(columnCount, row.size());

    ColumnSpec columns = parseColumns(atom.columns);
    for (size_t c = size_t(columns.align.size()); c < columnCount; ++c) {
        QChar a = QLatin1Char('c');
        if (align)
            a = c % 2 == 0 ? QLatin1Char('r') : QLatin1Char('l');
        else if (name.endsWith(QLatin1String("cases")))
            a = QLatin1Char('l');
        columns.align.append(a);
        columns.rulesBefore.insert(columns.rulesBefore.end() - 1, 0);
    }

    std::vector<std::vector<BoxPtr>> cells;
    std::vector<double> widths(columnCount, 0);
    std::vector<double> heights;
    std::vector<double> depths;
    const double strutHeight = em(0.75, cellStyle);
    const double strutDepth = em(0.3, cellStyle);
    for (const auto &row : atom.rows) {
        std::vector<BoxPtr> boxes;
        double h = strutHeight;
        double d = strutDepth;
        for (size_t c = 0; c < row.size(); ++c) {
            // The right half of an aligned pair starts as if after an empty group,
            // so "&=" keeps the relation's spacing.
            const bool afterAlignPoint = align && c % 2 == 1;
            BoxPtr box = layoutList(row[c]->list, cellStyle, afterAlignPoint);
            widths[c] = std::max(widths[c], box->width);
            h = std::max(h, box->height);
            d = std::max(d, box->depth);
            boxes.push_back(box);
        }
        cells.push_back(boxes);
        heights.push_back(h);
        depths.push_back(d);
    }

    const double rowGap = em(small ? 0.1 : align ? 0.25 : 0.2, cellStyle);
    const double ruleThickness = std::max(1.0, constant(MathConstant::FractionRuleThickness, style));
    auto gapBefore = [&](size_t c) {
        if (c == 0)
            return 0.0;
        if (align)
            return c % 2 == 1 ? 0.0 : em(2.0, style);
        if (name.endsWith(QLatin1String("cases")))
            return em(1.0, style);
        return em(small ? 0.5 : 1.0, style);
    };
    std::vector<double> columnX(columnCount, 0);
    const double edge = atom.columns.isEmpty() ? 0.0 : em(0.5, style) / 2;
    double x = edge;
    for (size_t c = 0; c < columnCount; ++c) {
        x += gapBefore(c);
        columnX[c] = x;
        x += widths[c];
    }
    const double totalWidth = x + edge;

    auto table = std::make_shared<Box>();
    double y = 0;
    std::vector<double> rowTops;
    for (size_t r = 0; r < cells.size(); ++r) {
        if (r > 0)
            y += rowGap;
        rowTops.push_back(y);
        const double baseline = y + heights[r];
        for (size_t c = 0; c < cells[r].size(); ++c) {
            const BoxPtr &cell = cells[r][c];
            double cx = columnX[c];
            const QChar cellAlign = cellAlignment(atom.rows[r][c]->list, columns.align.at(int(c)));
            if (cellAlign == QLatin1Char('c'))
                cx += (widths[c] - cell->width) / 2;
            else if (cellAlign == QLatin1Char('r'))
                cx += widths[c] - cell->width;
            table->add(cell, cx, baseline);
        }
        y = baseline + depths[r];
    }
    rowTops.push_back(y + rowGap / 2);
    const double totalHeight = y;
    for (int line : atom.hlines) {
        const size_t r = size_t(std::clamp(line, 0, int(cells.size())));
        double lineY = r == 0 ? 0 : r >= cells.size() ? totalHeight : rowTops[r] - rowGap / 2;
        table->add(ruleBox(totalWidth, ruleThickness / 2, ruleThickness / 2), 0, lineY);
    }
    double ruleX = 0;
    for (size_t c = 0; c <= columnCount && c < columns.rulesBefore.size(); ++c) {
        const double at = c == columnCount ? totalWidth : columnX[c] - gapBefore(c) / 2 - (c == 0 ? edge : 0);
        for (int i = 0; i < columns.rulesBefore[c]; ++i) {
            ruleX = std::max(0.0, at + i * 2 * ruleThickness - ruleThickness / 2);
            table->add(ruleBox(ruleThickness, 0, totalHeight), ruleX, 0);
        }
    }
    table->width = totalWidth;
    table->height = 0;
    table->depth = totalHeight;

    // Centre the table on the math axis.
    const double axis = constant(MathConstant::AxisHeight, style);
    auto centred = std::make_shared<Box>();
    centred->add(table, 0, -(totalHeight / 2 + axis));
    centred->width = table->width;
    if (atom.left == 0 && atom.right == 0)
        return centred;
    auto fenced = std::make_shared<Box>();
    if (atom.left)
        fenced->append(fence(atom.left, centred->height, centred->depth, style));
    fenced->appendSpace(em(0.1, style));
    fenced->append(centred);
    fenced->appendSpace(em(0.1, style));
    if (atom.right)
        fenced->append(fence(atom.right, centred->height, centred->depth, style));
    return fenced;
}

} // namespace tex
