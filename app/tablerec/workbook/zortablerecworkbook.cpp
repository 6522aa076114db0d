#include "zortablerecworkbook.h"

#include "zortablerecformulareferences.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItem>

#include <algorithm>
#include <cmath>

namespace {

// One axis of a span, so that row and column edits share their arithmetic.
int &startOf(ZorTableRecCellSpan &span, Qt::Orientation axis)
{
    return axis == Qt::Vertical ? span.row : span.column;
}

int &lengthOf(ZorTableRecCellSpan &span, Qt::Orientation axis)
{
    return axis == Qt::Vertical ? span.rowSpan : span.columnSpan;
}

int &indexOf(QPair<int, int> &cell, Qt::Orientation axis)
{
    return axis == Qt::Vertical ? cell.first : cell.second;
}

// Ranges that begin at or after the insertion point move; ranges the point
// falls strictly inside grow.
void insertIntoSpans(QVector<ZorTableRecCellSpan> *spans, Qt::Orientation axis, int at, int count)
{
    for (ZorTableRecCellSpan &span : *spans) {
        int &start = startOf(span, axis);
        int &length = lengthOf(span, axis);
        if (start >= at)
            start += count;
        else if (at < start + length)
            length += count;
    }
}

// Ranges lose the removed band; what is left of a range must still cover two
// cells to stay a range.
void removeFromSpans(QVector<ZorTableRecCellSpan> *spans, Qt::Orientation axis, int at, int count)
{
    QVector<ZorTableRecCellSpan> kept;
    for (ZorTableRecCellSpan span : qAsConst(*spans)) {
        int &start = startOf(span, axis);
        int &length = lengthOf(span, axis);
        if (start >= at + count) {
            start -= count;
        } else if (start + length > at) {
            length -= std::min(start + length, at + count) - std::max(start, at);
            if (start >= at)
                start = at;
        }
        if (span.rowSpan > 0 && span.columnSpan > 0 && (span.rowSpan > 1 || span.columnSpan > 1))
            kept << span;
    }
    *spans = kept;
}

void insertIntoStyleIds(ZorTableRecCellStyleIds *ids, Qt::Orientation axis, int at, int count)
{
    ZorTableRecCellStyleIds moved;
    for (auto it = ids->cbegin(); it != ids->cend(); ++it) {
        QPair<int, int> cell = it.key();
        if (indexOf(cell, axis) >= at)
            indexOf(cell, axis) += count;
        moved.insert(cell, it.value());
    }
    *ids = moved;
}

void removeFromStyleIds(ZorTableRecCellStyleIds *ids, Qt::Orientation axis, int at, int count)
{
    ZorTableRecCellStyleIds kept;
    for (auto it = ids->cbegin(); it != ids->cend(); ++it) {
        QPair<int, int> cell = it.key();
        int &index = indexOf(cell, axis);
        if (index >= at && index < at + count)
            continue;
        if (index >= at + count)
            index -= count;
        kept.insert(cell, it.value());
    }
    *ids = kept;
}

struct FormulaCell
{
    QString sheet;
    QStandardItem *item = nullptr;
    QVector<ZorTableRecCellRange> reads;
};

// Every formula of every sheet follows the cells of the edited sheet. A
// formula a deletion reshaped has no known value now, and neither has one
// that reads such a cell, however indirectly: their last values go, so
// that the grid shows the formula and every spreadsheet program computes
// it, rather than a total of rows that are gone.
void shiftFormulas(const QHash<QString, QStandardItemModel *> &models, const QString &editedSheet,
                   Qt::Orientation axis, int at, int count)
{
    ZorTableRecBandEdit edit;
    edit.axis = axis;
    edit.at = at;
    edit.count = count;
    edit.editedSheet = editedSheet;
    QVector<FormulaCell> valued;
    // Cells without a known value: sheet (lower case) -> row -> columns.
    QHash<QString, QMap<int, QSet<int>>> unknown;
    for (auto it = models.cbegin(); it != models.cend(); ++it) {
        edit.formulaSheet = it.key();
        QStandardItemModel *model = it.value();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                QStandardItem *item = model->item(r, c);
                const QString formula = item ? item->data(ZorTableRecFormulaRole).toString() : QString();
                if (formula.isEmpty())
                    continue;
                const ZorTableRecShiftedFormula shifted = zorTableRecShiftFormula(formula, edit);
                if (shifted.formula != formula)
                    item->setData(shifted.formula, ZorTableRecFormulaRole);
                if (shifted.reshaped)
                    unknown[it.key().toLower()][r].insert(c);
                else if (item->data(Qt::EditRole).isValid())
                    valued << FormulaCell{it.key(), item, zorTableRecFormulaRanges(shifted.formula, it.key())};
            }
        }
    }
    const auto readsUnknown = [&unknown](const FormulaCell &cell) {
        for (const ZorTableRecCellRange &range : cell.reads) {
            const auto sheet = unknown.constFind(range.sheet.toLower());
            if (sheet == unknown.constEnd())
                continue;
            for (auto row = sheet->lowerBound(range.cells.top()); row != sheet->cend() && row.key() <= range.cells.bottom();
                 ++row) {
                for (const int column : row.value()) {
                    if (column >= range.cells.left() && column <= range.cells.right())
                        return true;
                }
            }
        }
        return false;
    };
    // Passes in reading order until none finds more: a column of running
    // totals is done in one.
    QVector<bool> known(valued.size(), true);
    for (bool grew = !unknown.isEmpty(); grew;) {
        grew = false;
        for (int i = 0; i < valued.size(); ++i) {
            if (!known.at(i) || !readsUnknown(valued.at(i)))
                continue;
            const QStandardItem *item = valued.at(i).item;
            unknown[valued.at(i).sheet.toLower()][item->row()].insert(item->column());
            known[i] = false;
            grew = true;
        }
    }
    for (auto it = models.cbegin(); it != models.cend(); ++it) {
        const auto sheet = unknown.constFind(it.key().toLower());
        if (sheet == unknown.constEnd())
            continue;
        for (auto row = sheet->cbegin(); row != sheet->cend(); ++row) {
            for (const int column : row.value())
                it.value()->item(row.key(), column)->setData(QVariant(), Qt::EditRole);
        }
    }
}

bool intersects(const ZorTableRecCellSpan &span, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    return lastRow >= span.row && firstRow < span.row + span.rowSpan && lastColumn >= span.column
        && firstColumn < span.column + span.columnSpan;
}

} // namespace

ZorTableRecBorderStyle zorTableRecBorderStyleFromValue(int value)
{
    return value >= NoBorders && value <= AllCellBorders ? ZorTableRecBorderStyle(value) : NoBorders;
}

ZorTableRecContentAlignment zorTableRecContentAlignmentFromValue(int value)
{
    return value >= AutoAlignment && value <= RightAlignment ? ZorTableRecContentAlignment(value) : AutoAlignment;
}

ZorTableRecWorkbook::ZorTableRecWorkbook(QObject *parent)
    : QObject(parent)
{
}

ZorTableRecWorkbook::~ZorTableRecWorkbook() = default;

void ZorTableRecWorkbook::clear()
{
    qDeleteAll(m_models);
    m_sheetNames.clear();
    m_currentSheet.clear();
    m_models.clear();
    m_sheetPaths.clear();
    m_parts.clear();
    m_cellStyleIds.clear();
    m_spans.clear();
    m_columnWidths.clear();
}

void ZorTableRecWorkbook::setCurrentSheet(const QString &name)
{
    if (m_models.contains(name))
        m_currentSheet = name;
}

QStandardItemModel *ZorTableRecWorkbook::currentModel() const
{
    return m_models.value(m_currentSheet);
}

bool ZorTableRecWorkbook::insertRows(int row, int count)
{
    return insertBand(Qt::Vertical, row, count);
}

bool ZorTableRecWorkbook::insertColumns(int column, int count)
{
    return insertBand(Qt::Horizontal, column, count);
}

bool ZorTableRecWorkbook::removeRows(int row, int count)
{
    return removeBand(Qt::Vertical, row, count);
}

bool ZorTableRecWorkbook::removeColumns(int column, int count)
{
    return removeBand(Qt::Horizontal, column, count);
}

// Rows (vertical) or columns (horizontal) inserted at a position: formula
// references, style ids and ranges move or grow with them, and a width list
// gets default widths.
bool ZorTableRecWorkbook::insertBand(Qt::Orientation axis, int at, int count)
{
    QStandardItemModel *model = currentModel();
    if (!model)
        return false;
    const bool rows = axis == Qt::Vertical;
    const int size = rows ? model->rowCount() : model->columnCount();
    const int limit = rows ? kMaxRows : kMaxColumns;
    if (at < 0 || count <= 0 || at > size || size > limit - count)
        return false;
    if (!(rows ? model->insertRows(at, count) : model->insertColumns(at, count)))
        return false;
    shiftFormulas(m_models, m_currentSheet, axis, at, count);
    insertIntoStyleIds(&m_cellStyleIds[m_currentSheet], axis, at, count);
    insertIntoSpans(&m_spans[m_currentSheet], axis, at, count);
    QVector<double> &widths = m_columnWidths[m_currentSheet];
    if (!rows && !widths.isEmpty()) {
        while (widths.size() < size)
            widths << kDefaultColumnWidth;
        widths.insert(at, count, kDefaultColumnWidth);
    }
    refreshHeaderLabels(model);
    return true;
}

// Rows or columns removed, one always left: references into the band become
// "#REF!" and ranges lose it (formulas whose value that may change lose
// their last value), style ids in the band go, merged ranges lose the band,
// the width list loses the band's entries.
bool ZorTableRecWorkbook::removeBand(Qt::Orientation axis, int at, int count)
{
    QStandardItemModel *model = currentModel();
    if (!model)
        return false;
    const bool rows = axis == Qt::Vertical;
    const int size = rows ? model->rowCount() : model->columnCount();
    if (at < 0 || count <= 0 || at + count > size || count >= size)
        return false;
    if (!(rows ? model->removeRows(at, count) : model->removeColumns(at, count)))
        return false;
    shiftFormulas(m_models, m_currentSheet, axis, at, -count);
    removeFromStyleIds(&m_cellStyleIds[m_currentSheet], axis, at, count);
    removeFromSpans(&m_spans[m_currentSheet], axis, at, count);
    QVector<double> &widths = m_columnWidths[m_currentSheet];
    const int removed = rows ? 0 : std::min(count, std::max(0, widths.size() - at));
    if (removed > 0)
        widths.remove(at, removed);
    refreshHeaderLabels(model);
    return true;
}

bool ZorTableRecWorkbook::mergeCells(int row, int column, int rowSpan, int columnSpan)
{
    QStandardItemModel *model = currentModel();
    if (!model || rowSpan <= 0 || columnSpan <= 0 || (rowSpan == 1 && columnSpan == 1) || row < 0 || column < 0
        || row + rowSpan > model->rowCount() || column + columnSpan > model->columnCount()
        || hasMergedCells(row, row + rowSpan - 1, column, column + columnSpan - 1))
        return false;
    for (int r = row; r < row + rowSpan; ++r) {
        for (int c = column; c < column + columnSpan; ++c) {
            QStandardItem *item = model->item(r, c);
            if ((r == row && c == column) || !item)
                continue;
            item->setData(QVariant(), Qt::EditRole);
            item->setData(QVariant(), Qt::CheckStateRole);
            item->setCheckable(false);
        }
    }
    m_spans[m_currentSheet] << ZorTableRecCellSpan{row, column, rowSpan, columnSpan};
    return true;
}

bool ZorTableRecWorkbook::hasMergedCells(int firstRow, int lastRow, int firstColumn, int lastColumn) const
{
    if (lastRow < firstRow || lastColumn < firstColumn)
        return false;
    const QVector<ZorTableRecCellSpan> spans = m_spans.value(m_currentSheet);
    return std::any_of(spans.cbegin(), spans.cend(), [&](const ZorTableRecCellSpan &span) {
        return intersects(span, firstRow, lastRow, firstColumn, lastColumn);
    });
}

bool ZorTableRecWorkbook::unmergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    if (!currentModel() || !hasMergedCells(firstRow, lastRow, firstColumn, lastColumn))
        return false;
    QVector<ZorTableRecCellSpan> kept;
    for (const ZorTableRecCellSpan &span : m_spans.value(m_currentSheet)) {
        if (!intersects(span, firstRow, lastRow, firstColumn, lastColumn))
            kept << span;
    }
    m_spans[m_currentSheet] = kept;
    return true;
}

int ZorTableRecWorkbook::currentColumnPixelWidth(int column, double scale) const
{
    const QVector<double> widths = currentColumnWidths();
    if (column < 0 || column >= widths.size() || widths.at(column) <= 0)
        return -1;
    return int(std::floor(widths.at(column) * 7.5 * std::max(scale, 0.01) + 0.5));
}

QString ZorTableRecWorkbook::columnLetters(int column)
{
    QString letters;
    column = std::max(column, 1);
    int d = 0;
    do {
        d = column - 1;
        letters.prepend(QChar('A' + d % 26));
        column = d / 26;
    } while (d > 25);
    return letters;
}

// Labels go into new header items before they join the model: changing a
// header item inside the model looks it up among all header items, which
// made labelling a long sheet quadratic. Rows keep the model's own numbers,
// which are theirs already: an item per row made a lone cell far down a
// sheet cost hundreds of megabytes.
void ZorTableRecWorkbook::refreshHeaderLabels(QStandardItemModel *model)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString label = columnLetters(c + 1);
        const QStandardItem *item = model->horizontalHeaderItem(c);
        if (!item || item->text() != label)
            model->setHorizontalHeaderItem(c, new QStandardItem(label));
    }
}

QByteArray ZorTableRecWorkbook::packageMarker()
{
    return QByteArrayLiteral("ZorbelTableRec");
}

QVariant ZorTableRecWorkbook::valueFromTypedText(const QString &text, const QLocale &locale)
{
    if (text.startsWith(QLatin1Char('\'')))
        return text.mid(1);
    const QString number = text.trimmed();
    static const QRegularExpression leadingZero(QStringLiteral("^[+-]?0\\d"));
    if (number.isEmpty() || leadingZero.match(number).hasMatch())
        return text;
    bool ok = false;
    const qlonglong whole = locale.toLongLong(number, &ok);
    if (ok)
        return whole;
    const double value = locale.toDouble(number, &ok);
    if (ok && std::isfinite(value))
        return value;
    return text;
}
