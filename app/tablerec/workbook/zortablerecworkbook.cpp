#include "zortablerecworkbook.h"

#include "zortablerecformulaevaluator.h"
#include "zortablerecformulareferences.h"
#include "zortablerecnumberformat.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>
#include <QStandardItem>

#include <algorithm>
#include <cmath>

// The formula cells of all sheets with the ranges they read, and who reads
// a cell, kept between changes: a typed value looks up its readers, not at
// every formula. Made again after any change of formulas or of the sheets'
// shape.
struct ZorTableRecFormulaIndex
{
    struct Entry
    {
        QString sheet;
        QStandardItem *item = nullptr;
        QVector<ZorTableRecCellRange> reads;
    };
    // A range read by a formula, along a row or column it crosses.
    struct Band
    {
        int formula = 0;
        int from = 0; // the first and last row (or column) of the range
        int to = 0;
    };
    QVector<Entry> entries;
    // Ranges of a few cells by each cell; wider ones by each column, or
    // each row when they cross fewer rows than columns; ranges both wide
    // and tall (A1:XFD1048576) in a list of their own.
    struct Area
    {
        int formula = 0;
        int sheet = 0;
        QRect cells;
    };
    QHash<quint64, QVector<int>> cellReaders;
    QHash<quint64, QVector<Band>> columnReaders;
    QHash<quint64, QVector<Band>> rowReaders;
    QVector<Area> areaReaders;
    QHash<QString, int> sheetIds; // by lower-case name
    QSet<const QStandardItem *> formulaItems;
    bool valid = false;
};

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

// Rows at or after `at` move by `count`; removed rows lose their heights.
void moveRowHeights(QMap<int, double> *heights, int at, int count)
{
    QMap<int, double> moved;
    for (auto it = heights->cbegin(); it != heights->cend(); ++it) {
        if (it.key() < at)
            moved.insert(it.key(), it.value());
        else if (count > 0 || it.key() >= at - count)
            moved.insert(it.key() + count, it.value());
    }
    *heights = moved;
}

using FormulaCell = ZorTableRecFormulaIndex::Entry;

// Cells of several sheets: sheet (lower case) -> row -> columns.
using CellSet = QHash<QString, QMap<int, QSet<int>>>;

void insertCell(CellSet *cells, const QString &sheet, int row, int column)
{
    (*cells)[sheet.toLower()][row].insert(column);
}

bool containsCell(const CellSet &cells, const QString &sheet, int row, int column)
{
    const auto found = cells.constFind(sheet.toLower());
    return found != cells.constEnd() && found->value(row).contains(column);
}

// A cell of a sheet (by its id in the index) as one key.
quint64 cellKey(int sheet, int row, int column)
{
    return (quint64(sheet) << 34) | (quint64(row) << 14) | quint64(column);
}

quint64 bandKey(int sheet, int index)
{
    return (quint64(sheet) << 32) | quint64(quint32(index));
}

// Ranges up to this many cells are listed by each of their cells, and
// ranges up to this many columns (or rows) by each of them.
constexpr qint64 kCellReadersArea = 16;
constexpr int kBandReadersSpan = 64;

void indexReaders(ZorTableRecFormulaIndex *index)
{
    index->cellReaders.clear();
    index->columnReaders.clear();
    index->rowReaders.clear();
    index->areaReaders.clear();
    index->sheetIds.clear();
    index->formulaItems.clear();
    const auto sheetId = [index](const QString &sheet) {
        const QString key = sheet.toLower();
        const auto found = index->sheetIds.constFind(key);
        return found != index->sheetIds.constEnd() ? *found : *index->sheetIds.insert(key, index->sheetIds.size());
    };
    for (int i = 0; i < index->entries.size(); ++i) {
        index->formulaItems.insert(index->entries.at(i).item);
        for (const ZorTableRecCellRange &range : index->entries.at(i).reads) {
            const int sheet = sheetId(range.sheet);
            const QRect &cells = range.cells;
            if (qint64(cells.width()) * cells.height() <= kCellReadersArea) {
                for (int r = cells.top(); r <= cells.bottom(); ++r) {
                    for (int c = cells.left(); c <= cells.right(); ++c) {
                        QVector<int> &readers = index->cellReaders[cellKey(sheet, r, c)];
                        if (readers.isEmpty() || readers.last() != i)
                            readers << i;
                    }
                }
            } else if (std::min(cells.width(), cells.height()) > kBandReadersSpan) {
                index->areaReaders << ZorTableRecFormulaIndex::Area{i, sheet, cells};
            } else if (cells.width() <= cells.height()) {
                for (int c = cells.left(); c <= cells.right(); ++c)
                    index->columnReaders[bandKey(sheet, c)] << ZorTableRecFormulaIndex::Band{i, cells.top(), cells.bottom()};
            } else {
                for (int r = cells.top(); r <= cells.bottom(); ++r)
                    index->rowReaders[bandKey(sheet, r)] << ZorTableRecFormulaIndex::Band{i, cells.left(), cells.right()};
            }
        }
    }
}

// The formulas that read a cell of `cells`, however indirectly, marked in
// `reached`: each cell met once, its readers looked up in the index.
void spreadToReaders(const ZorTableRecFormulaIndex &index, const CellSet &cells, QVector<bool> *reached)
{
    struct Cell
    {
        int sheet;
        int row;
        int column;
    };
    QVector<Cell> queue;
    QSet<quint64> seen;
    const auto add = [&](const QString &sheet, int row, int column) {
        const auto id = index.sheetIds.constFind(sheet.toLower());
        if (id == index.sheetIds.constEnd())
            return; // no formula reads that sheet
        if (!seen.contains(cellKey(*id, row, column))) {
            seen.insert(cellKey(*id, row, column));
            queue << Cell{*id, row, column};
        }
    };
    for (auto sheet = cells.cbegin(); sheet != cells.cend(); ++sheet) {
        for (auto row = sheet->cbegin(); row != sheet->cend(); ++row) {
            for (const int column : row.value())
                add(sheet.key(), row.key(), column);
        }
    }
    const auto reach = [&](int formula) {
        if (reached->at(formula))
            return;
        (*reached)[formula] = true;
        const FormulaCell &entry = index.entries.at(formula);
        add(entry.sheet, entry.item->row(), entry.item->column());
    };
    QVector<int> openAreas;
    for (int a = 0; a < index.areaReaders.size(); ++a)
        openAreas << a;
    for (int at = 0; at < queue.size(); ++at) {
        const Cell cell = queue.at(at);
        for (const int formula : index.cellReaders.value(cellKey(cell.sheet, cell.row, cell.column)))
            reach(formula);
        const auto column = index.columnReaders.constFind(bandKey(cell.sheet, cell.column));
        if (column != index.columnReaders.constEnd()) {
            for (const ZorTableRecFormulaIndex::Band &band : *column) {
                if (cell.row >= band.from && cell.row <= band.to)
                    reach(band.formula);
            }
        }
        const auto row = index.rowReaders.constFind(bandKey(cell.sheet, cell.row));
        if (row != index.rowReaders.constEnd()) {
            for (const ZorTableRecFormulaIndex::Band &band : *row) {
                if (cell.column >= band.from && cell.column <= band.to)
                    reach(band.formula);
            }
        }
        // Areas whose formula is reached are looked at no more.
        for (int a = 0; a < openAreas.size();) {
            const ZorTableRecFormulaIndex::Area &area = index.areaReaders.at(openAreas.at(a));
            if (area.sheet == cell.sheet && area.cells.contains(cell.column, cell.row))
                reach(area.formula);
            if (reached->at(area.formula)) {
                openAreas[a] = openAreas.last();
                openAreas.removeLast();
            } else {
                ++a;
            }
        }
    }
}

QVector<FormulaCell> formulaCells(const QHash<QString, QStandardItemModel *> &models)
{
    QVector<FormulaCell> formulas;
    for (auto it = models.cbegin(); it != models.cend(); ++it) {
        QStandardItemModel *model = it.value();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                QStandardItem *item = model->item(r, c);
                const QString formula = item ? item->data(ZorTableRecFormulaRole).toString() : QString();
                if (!formula.isEmpty())
                    formulas << FormulaCell{it.key(), item, zorTableRecFormulaRanges(formula, it.key())};
            }
        }
    }
    return formulas;
}

// Every formula of every sheet follows the cells of the edited sheet. A
// formula a deletion reshaped, and every one that reads such a cell,
// however indirectly, is computed again: the cells it returns.
CellSet shiftFormulas(const QHash<QString, QStandardItemModel *> &models, const QString &editedSheet,
                      Qt::Orientation axis, int at, int count)
{
    ZorTableRecBandEdit edit;
    edit.axis = axis;
    edit.at = at;
    edit.count = count;
    edit.editedSheet = editedSheet;
    CellSet reshaped;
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
                    insertCell(&reshaped, it.key(), r, c);
            }
        }
    }
    return reshaped;
}

// The value of a cell as formulas, the grid, copies and the file read it:
// a cell with a check state is the boolean it shows.
QVariant shownValue(const QStandardItem *item)
{
    if (!item)
        return QVariant();
    const QVariant check = item->data(Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked;
    return item->data(Qt::EditRole);
}

// The cells of all sheets as formulas read them; the formulas being
// computed give the values computed so far, and none before. One
// recalculation reads at most `budget` cells of ranges.
class ModelCells : public ZorTableRecFormulaCells
{
public:
    ModelCells(const QHash<QString, QStandardItemModel *> &models, const QSet<const QStandardItem *> &pending,
               const QHash<const QStandardItem *, std::optional<QVariant>> &computed, qint64 budget)
        : m_models(models)
        , m_pending(pending)
        , m_computed(computed)
        , m_budget(budget)
    {
        for (auto it = models.cbegin(); it != models.cend(); ++it)
            m_names.insert(it.key().toLower(), it.key());
    }

    QString sheetNamed(const QString &name) const override { return m_names.value(name.toLower()); }
    int rowCount(const QString &sheet) const override
    {
        const QStandardItemModel *model = m_models.value(sheet);
        return model ? model->rowCount() : 0;
    }
    int columnCount(const QString &sheet) const override
    {
        const QStandardItemModel *model = m_models.value(sheet);
        return model ? model->columnCount() : 0;
    }
    std::optional<QVariant> value(const QString &sheet, int row, int column) const override
    {
        const QStandardItemModel *model = m_models.value(sheet);
        const QStandardItem *item = model ? model->item(row, column) : nullptr;
        if (!item)
            return QVariant();
        if (m_pending.contains(item)) {
            const auto done = m_computed.constFind(item);
            return done == m_computed.constEnd() ? std::nullopt : *done;
        }
        const QVariant value = shownValue(item);
        const bool formula = !item->data(ZorTableRecFormulaRole).toString().isEmpty();
        // A formula without a value reads as unknown, not as empty; a
        // formula's empty text is text, a typed one an empty cell.
        if (!value.isValid() && formula)
            return std::nullopt;
        if (!formula && value.userType() == QMetaType::QString && value.toString().isEmpty())
            return QVariant();
        return value;
    }
    bool mayRead(qint64 cells) const override
    {
        m_budget -= cells;
        return m_budget >= 0;
    }
    void spend(qint64 units) const { m_budget -= units; }

private:
    const QHash<QString, QStandardItemModel *> &m_models;
    const QSet<const QStandardItem *> &m_pending;
    const QHash<const QStandardItem *, std::optional<QVariant>> &m_computed;
    QHash<QString, QString> m_names;
    mutable qint64 m_budget;
};

// A boolean value has a check box showing it; any other value none.
void matchCheckState(QStandardItem *item, bool fromCheckState)
{
    const QVariant value = item->data(Qt::EditRole);
    const QVariant check = item->data(Qt::CheckStateRole);
    if (fromCheckState && check.isValid()) {
        item->setData(check.toInt() == Qt::Checked, Qt::EditRole);
    } else if (value.userType() == QMetaType::Bool) {
        item->setCheckable(true);
        item->setData(value.toBool() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    } else if (check.isValid() || item->isCheckable()) {
        item->setData(QVariant(), Qt::CheckStateRole);
        item->setCheckable(false);
    }
}

// What one change may read of ranges, across all the formulas it computes
// (about a third of a second): formulas past it are not computed, so that
// no edit holds the window. A sheet of a thousand rows summed a thousand
// times reads a million.
constexpr qint64 kRecalculationReads = 3000000;

// The formulas reading a changed cell, however indirectly, and those whose
// formula changed, computed in the order they read each other: each gets
// its value, or none where it is not computed. Linear in the formulas and
// the cells they read.
void recalculate(const QHash<QString, QStandardItemModel *> &models, ZorTableRecFormulaIndex *index,
                 const CellSet &changed, const CellSet &formulasChanged)
{
    if (!index->valid) {
        index->entries = formulaCells(models);
        indexReaders(index);
        index->valid = true;
    }
    const QVector<FormulaCell> &formulas = index->entries;
    CellSet reach = changed;
    for (auto it = formulasChanged.cbegin(); it != formulasChanged.cend(); ++it) {
        for (auto row = it->cbegin(); row != it->cend(); ++row)
            reach[it.key()][row.key()].unite(row.value());
    }
    QVector<bool> dirty(formulas.size(), false);
    for (int i = 0; i < formulas.size(); ++i) {
        const QStandardItem *item = formulas.at(i).item;
        dirty[i] = containsCell(formulasChanged, formulas.at(i).sheet, item->row(), item->column());
    }
    spreadToReaders(*index, reach, &dirty);

    // The formulas to compute, by sheet (lower case), column and row.
    QHash<QString, QMap<int, QMap<int, int>>> pending;
    QSet<const QStandardItem *> pendingItems;
    QVector<int> toCompute;
    for (int i = 0; i < formulas.size(); ++i) {
        if (!dirty.at(i))
            continue;
        const QStandardItem *item = formulas.at(i).item;
        pending[formulas.at(i).sheet.toLower()][item->column()][item->row()] = i;
        pendingItems.insert(item);
        toCompute << i;
    }
    if (toCompute.isEmpty())
        return;
    // Each after the ones it reads.
    // Formulas reading many formulas (whole sheets summed over and over)
    // share the change's budget: past it none is computed.
    QVector<QVector<int>> readers(formulas.size());
    QVector<int> waiting(formulas.size(), 0);
    qint64 links = 0;
    for (const int i : qAsConst(toCompute)) {
        QSet<int> inputs;
        for (const ZorTableRecCellRange &range : formulas.at(i).reads) {
            const auto sheet = pending.constFind(range.sheet.toLower());
            if (sheet == pending.constEnd())
                continue;
            for (auto column = sheet->lowerBound(range.cells.left());
                 column != sheet->cend() && column.key() <= range.cells.right() && links <= kRecalculationReads; ++column) {
                for (auto row = column->lowerBound(range.cells.top());
                     row != column->cend() && row.key() <= range.cells.bottom(); ++row, ++links)
                    inputs.insert(row.value());
            }
        }
        if (links > kRecalculationReads) {
            for (const int j : qAsConst(toCompute)) {
                formulas.at(j).item->setData(QVariant(), Qt::EditRole);
                matchCheckState(formulas.at(j).item, false);
            }
            return;
        }
        waiting[i] = inputs.size();
        for (const int input : qAsConst(inputs))
            readers[input] << i;
    }
    QVector<int> ready;
    for (const int i : qAsConst(toCompute)) {
        if (waiting.at(i) == 0)
            ready << i;
    }
    std::reverse(ready.begin(), ready.end());
    QHash<const QStandardItem *, std::optional<QVariant>> computed;
    const ModelCells cells(models, pendingItems, computed, kRecalculationReads);
    while (!ready.isEmpty()) {
        const int i = ready.takeLast();
        const FormulaCell &formula = formulas.at(i);
        cells.spend(1);
        computed.insert(formula.item, zorTableRecEvaluateFormula(formula.item->data(ZorTableRecFormulaRole).toString(),
                                                                 formula.sheet, cells));
        for (const int reader : qAsConst(readers[i])) {
            if (--waiting[reader] == 0)
                ready << reader;
        }
    }
    // What is left reads itself, however indirectly: no value.
    for (const int i : qAsConst(toCompute)) {
        QStandardItem *item = formulas.at(i).item;
        const std::optional<QVariant> value = computed.value(item);
        item->setData(value ? *value : QVariant(), Qt::EditRole);
        matchCheckState(item, false);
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
    , m_formulaIndex(std::make_unique<ZorTableRecFormulaIndex>())
{
}

ZorTableRecWorkbook::~ZorTableRecWorkbook() = default;

void ZorTableRecWorkbook::clear()
{
    qDeleteAll(m_models);
    m_formulaIndex->valid = false;
    m_sheetNames.clear();
    m_currentSheet.clear();
    m_models.clear();
    m_sheetPaths.clear();
    m_parts.clear();
    m_cellStyleIds.clear();
    m_spans.clear();
    m_columnWidths.clear();
    m_rowHeights.clear();
}

void ZorTableRecWorkbook::watchModels()
{
    m_formulaIndex->valid = false;
    const auto forget = [this] { m_formulaIndex->valid = false; };
    for (QStandardItemModel *model : qAsConst(m_models)) {
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::columnsInserted, this, forget);
        connect(model, &QAbstractItemModel::columnsRemoved, this, forget);
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                    cellsChanged(model, topLeft, bottomRight, roles);
                });
    }
}

// Values and formulas changed from outside (an editor, an undo step, a
// cleared selection, a check box): check boxes follow the value and every
// formula reading the cells is computed again.
void ZorTableRecWorkbook::cellsChanged(QStandardItemModel *model, const QModelIndex &topLeft,
                                       const QModelIndex &bottomRight, const QVector<int> &roles)
{
    if (m_recalculating)
        return;
    const bool all = roles.isEmpty();
    const bool values = all || roles.contains(Qt::EditRole) || roles.contains(Qt::DisplayRole);
    // A cell set whole (a new item) is a boolean when it has a check state.
    const bool checks = all || (!values && roles.contains(Qt::CheckStateRole));
    const bool formulas = all || roles.contains(ZorTableRecFormulaRole);
    if (!values && !checks && !formulas)
        return;
    const QString sheet = m_models.key(model);
    if (sheet.isEmpty())
        return;
    const QScopedValueRollback<bool> quiet(m_recalculating, true);
    CellSet changed;
    CellSet formulasChanged;
    bool formulaTakenAway = false;
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
            QStandardItem *item = model->item(r, c);
            if (!item)
                continue;
            if (values || checks)
                matchCheckState(item, checks);
            const bool hasFormula = !item->data(ZorTableRecFormulaRole).toString().isEmpty();
            if (formulas && hasFormula) {
                insertCell(&formulasChanged, sheet, r, c);
            } else if (values || checks || !m_formulaIndex->valid || m_formulaIndex->formulaItems.contains(item)) {
                insertCell(&changed, sheet, r, c);
                formulaTakenAway = formulaTakenAway || formulas;
            }
            // A value cell told it has no formula (the cell editor says so
            // after every typed value) changed nothing.
        }
    }
    if (!formulasChanged.isEmpty() || formulaTakenAway)
        m_formulaIndex->valid = false;
    if (changed.isEmpty() && formulasChanged.isEmpty())
        return;
    recalculate(m_models, m_formulaIndex.get(), changed, formulasChanged);
}

QVariant ZorTableRecWorkbook::cellValue(const QStandardItem *item)
{
    return shownValue(item);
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
    {
        const QScopedValueRollback<bool> quiet(m_recalculating, true);
        const CellSet reshaped = shiftFormulas(m_models, m_currentSheet, axis, at, count);
        m_formulaIndex->valid = false;
        recalculate(m_models, m_formulaIndex.get(), CellSet(), reshaped);
    }
    insertIntoStyleIds(&m_cellStyleIds[m_currentSheet], axis, at, count);
    insertIntoSpans(&m_spans[m_currentSheet], axis, at, count);
    if (rows)
        moveRowHeights(&m_rowHeights[m_currentSheet], at, count);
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
    {
        const QScopedValueRollback<bool> quiet(m_recalculating, true);
        const CellSet reshaped = shiftFormulas(m_models, m_currentSheet, axis, at, -count);
        m_formulaIndex->valid = false;
        recalculate(m_models, m_formulaIndex.get(), CellSet(), reshaped);
    }
    removeFromStyleIds(&m_cellStyleIds[m_currentSheet], axis, at, count);
    removeFromSpans(&m_spans[m_currentSheet], axis, at, count);
    if (rows)
        moveRowHeights(&m_rowHeights[m_currentSheet], at, -count);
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
    if (number.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (number.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong whole = locale.toLongLong(number, &ok);
    if (ok)
        return whole;
    const double value = locale.toDouble(number, &ok);
    if (ok && std::isfinite(value))
        return value;
    return text;
}

namespace {

// The locale's numeric date order with two digits a field, as spreadsheets
// format a date typed that way ("MM/DD/YY" in the United States).
QString shortDateCode(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString code;
    QChar last;
    for (const QChar c : format) {
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')) {
            if (lower != last)
                code += lower == QLatin1Char('d') ? QStringLiteral("DD") : lower == QLatin1Char('m') ? QStringLiteral("MM") : QStringLiteral("YY");
            last = lower;
        } else if (!c.isLetter()) {
            code += c;
            last = QChar();
        }
    }
    return code;
}

QString timeCode(const QLocale &locale)
{
    return locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive)
        ? QStringLiteral("HH:MM:SS AM/PM")
        : QStringLiteral("HH:MM:SS");
}

} // namespace

ZorTableRecTypedValue ZorTableRecWorkbook::typedValue(const QString &text, const QLocale &locale)
{
    const QVariant plain = valueFromTypedText(text, locale);
    if (plain.userType() == QMetaType::Bool || text.startsWith(QLatin1Char('\'')))
        return {plain, QString()};
    static const QRegularExpression leadingZero(QStringLiteral("^[+-]?0\\d"));
    if (leadingZero.match(text.trimmed()).hasMatch())
        return {plain, QString()};
    const std::optional<ZorTableRecTextNumber> number = zorTableRecNumberFromText(text, locale);
    if (!number || number->kind == ZorTableRecTextNumber::Boolean)
        return {plain, QString()};
    if (number->kind == ZorTableRecTextNumber::Plain || number->kind == ZorTableRecTextNumber::Grouped)
        return {plain.userType() == QMetaType::QString ? QVariant(number->value) : plain, QString()};
    static const QRegularExpression iso(QStringLiteral("^\\s*\\d{4}-"));
    const bool isoDate = iso.match(text).hasMatch();
    QString code;
    switch (number->kind) {
    case ZorTableRecTextNumber::Date:
        code = isoDate ? QStringLiteral("YYYY-MM-DD") : shortDateCode(locale);
        break;
    case ZorTableRecTextNumber::DateTime:
        code = (isoDate ? QStringLiteral("YYYY-MM-DD") : shortDateCode(locale)) + QStringLiteral(" HH:MM:SS");
        break;
    case ZorTableRecTextNumber::Time:
        code = timeCode(locale);
        break;
    case ZorTableRecTextNumber::Currency: {
        QString symbol = locale.currencySymbol();
        if (symbol.isEmpty())
            symbol = QStringLiteral("$");
        code = QStringLiteral("[$%1]#,##0.00;[RED]-[$%1]#,##0.00").arg(symbol);
        break;
    }
    case ZorTableRecTextNumber::Percent:
        // Whole percents as whole ones, as Excel shows "50%" typed.
        code = text.contains(locale.decimalPoint()) ? QStringLiteral("0.00%") : QStringLiteral("0%");
        break;
    case ZorTableRecTextNumber::Scientific:
        code = QStringLiteral("0.00E+00");
        break;
    default:
        break;
    }
    return {number->value, code};
}
