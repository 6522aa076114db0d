// The table recognition window: the editing commands of the grid, its
// context menu and their undo steps.

#include "zortablerecdialog.h"

#include "zortablerecdialog_p.h"
#include "zortablerecexceltableview.h"
#include "zortablerecundomanager.h"
#include "zortablerecworkbook.h"
#include "zortranslucency.h"

#include <zormsgbox.h>

#include <QApplication>
#include <QDebug>
#include <QMenu>
#include <QStandardItemModel>

struct ZorTableRecClearedCell
{
    int row = 0;
    int column = 0;
    QVariant value;
    QVariant checkState;
    bool checkable = false;
    QString formula;
};

using namespace ZorTableRecDialogPrivate;

QMenu *ZorTableRecDialog::buildTableContextMenu()
{
    if (!m_tableView || !m_tableView->selectionModel() || m_tableView->selectionModel()->selection().isEmpty())
        return nullptr;
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    const bool valid = b.isValid();
    const bool merged = valid && m_workbook->hasMergedCells(b.firstRow, b.lastRow, b.firstColumn, b.lastColumn);
    const bool rectangular = m_tableView->rectangularSelectionRange().isValid();
    QAbstractItemModel *model = m_tableView->model();
    auto *menu = new QMenu(m_tableView);
    ZorWidget::PrepareThemedMenu(menu, false);
    menu->addAction(tr("Clear Contents"), this, [this] { clearCells(false); });
    QAction *merge = menu->addAction(tr("Merge Cells"), this, &ZorTableRecDialog::mergeSelectedCells);
    merge->setEnabled(valid && rectangular && !merged && b.rowCount() * b.columnCount() > 1);
    QAction *split = menu->addAction(tr("Split Cells"), this, &ZorTableRecDialog::unmergeSelectedCells);
    split->setEnabled(merged);
    menu->addSeparator();
    QMenu *rows = menu->addMenu(tr("Rows"));
    rows->addAction(tr("Insert Row Above"), this, [this] { insertSelectedRows(false); });
    rows->addAction(tr("Insert Row Below"), this, [this] { insertSelectedRows(true); });
    QAction *removeRows = rows->addAction(tr("Delete Selected Rows"), this, &ZorTableRecDialog::removeSelectedRows);
    removeRows->setEnabled(valid && model && b.rowCount() < model->rowCount());
    QMenu *columns = menu->addMenu(tr("Columns"));
    columns->addAction(tr("Insert Column Left"), this, [this] { insertSelectedColumns(false); });
    columns->addAction(tr("Insert Column Right"), this, [this] { insertSelectedColumns(true); });
    QAction *removeColumns =
        columns->addAction(tr("Delete Selected Columns"), this, &ZorTableRecDialog::removeSelectedColumns);
    removeColumns->setEnabled(valid && model && b.columnCount() < model->columnCount());
    menu->addSeparator();
    menu->addAction(tr("Copy Current Selection"), this, [this] { copyTableToClipboard(true); });
    menu->addAction(tr("Save Current Selection"), this, &ZorTableRecDialog::saveSelectedTable);
    menu->addAction(tr("Print Current Selection"), this, &ZorTableRecDialog::printSelectedTable);
    menu->addAction(openSelectionInApplicationText(), this, &ZorTableRecDialog::openSelectedTableInExcel);
    applyMenuStyleSheets(menu, m_pixelRatio);
    return menu;
}

void ZorTableRecDialog::showTableContextMenu(const QPoint &globalPos)
{
    QMenu *menu = buildTableContextMenu();
    if (!menu)
        return;
    menu->exec(placeMenu(menu, globalPos));
    delete menu;
}

void ZorTableRecDialog::deleteSelectedRowsOrColumns()
{
    if (!m_tableView || !m_tableView->model())
        return;
    const QItemSelectionRange range = m_tableView->rectangularSelectionRange();
    if (!range.isValid())
        return;
    const bool wholeRows = range.left() == 0 && range.right() == m_tableView->model()->columnCount() - 1;
    const bool wholeColumns = range.top() == 0 && range.bottom() == m_tableView->model()->rowCount() - 1;
    if (wholeRows && !wholeColumns)
        removeSelectedRows();
    else if (wholeColumns && !wholeRows)
        removeSelectedColumns();
}

void ZorTableRecDialog::undoLastTableEdit()
{
    if (m_undoManager->canUndo() && !m_undoManager->undo())
        qWarning().noquote() << "[ZorTableRecDialog::undoLastTableEdit] Failed to undo table operation";
}

void ZorTableRecDialog::redoLastTableEdit()
{
    if (m_undoManager->canRedo() && !m_undoManager->redo())
        qWarning().noquote() << "[ZorTableRecDialog::redoLastTableEdit] Failed to redo table operation";
}

void ZorTableRecDialog::clearCells(bool currentCellOnly)
{
    auto *model = m_tableView ? qobject_cast<QStandardItemModel *>(m_tableView->model()) : nullptr;
    if (!model || !m_tableView->selectionModel())
        return;
    QList<QItemSelectionRange> ranges;
    if (currentCellOnly) {
        QModelIndex index = m_tableView->selectionAnchorIndex();
        if (!index.isValid())
            index = m_tableView->selectionModel()->currentIndex();
        if (!index.isValid())
            return;
        ranges.append(QItemSelectionRange(index));
    } else {
        ranges = m_tableView->selectionModel()->selection();
    }
    QVector<ZorTableRecClearedCell> cells;
    for (const QItemSelectionRange &range : ranges) {
        if (!range.isValid() || range.model() != model)
            continue;
        for (int r = range.top(); r <= range.bottom(); ++r) {
            for (int c = range.left(); c <= range.right(); ++c) {
                const QStandardItem *item = model->item(r, c);
                if (!item)
                    continue;
                const QVariant value = item->data(Qt::EditRole);
                const QVariant check = item->data(Qt::CheckStateRole);
                const bool checkable = item->isCheckable();
                const QString formula = item->data(ZorTableRecFormulaRole).toString();
                if (value.isValid() || check.isValid() || checkable || !formula.isEmpty())
                    cells.append({r, c, value, check, checkable, formula});
            }
        }
    }
    if (cells.isEmpty())
        return;
    const TableSelectionState s = tableSelectionBounds(m_tableView, true);
    if (!applyClearedCells(cells, s, false)) {
        qWarning().noquote() << "[ZorTableRecDialog::clearCells] Failed to clear selected cells";
        return;
    }
    ZorTableRecUndoOperation operation;
    operation.undo = [this, cells, s] { return applyClearedCells(cells, s, true); };
    operation.redo = [this, cells, s] { return applyClearedCells(cells, s, false); };
    m_undoManager->addOperation(operation);
}

void ZorTableRecDialog::recordCellEdit(const QModelIndex &index, const QVariant &before, const QString &beforeFormula,
                                       const QString &beforeFormat)
{
    m_tableChangeInProgress = false;
    const QVariant after = index.data(Qt::EditRole);
    const QString afterFormula = index.data(ZorTableRecFormulaRole).toString();
    const QString afterFormat = index.data(ZorTableRecNumberFormatRole).toString();
    if (!index.isValid() || (after == before && afterFormula == beforeFormula && afterFormat == beforeFormat))
        return;
    const int row = index.row();
    const int column = index.column();
    ZorTableRecUndoOperation operation;
    operation.undo = [this, row, column, before, beforeFormula, beforeFormat] {
        return applyCellValue(row, column, before, beforeFormula, beforeFormat);
    };
    operation.redo = [this, row, column, after, afterFormula, afterFormat] {
        return applyCellValue(row, column, after, afterFormula, afterFormat);
    };
    m_undoManager->addOperation(operation);
}

// The formula goes back first and the value it had after it: the value
// is the state the step returns to, whether or not the workbook can
// compute the formula. The number format typing gave the cell goes with it.
bool ZorTableRecDialog::applyCellValue(int row, int column, const QVariant &value, const QString &formula,
                                       const QString &format)
{
    auto *model = m_tableView ? qobject_cast<QStandardItemModel *>(m_tableView->model()) : nullptr;
    if (!model || row >= model->rowCount() || column >= model->columnCount())
        return false;
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    QStandardItem *item = model->item(row, column);
    if (!item) {
        item = new QStandardItem;
        model->setItem(row, column, item);
    }
    item->setData(format.isEmpty() ? QVariant() : QVariant(format), ZorTableRecNumberFormatRole);
    item->setData(formula.isEmpty() ? QVariant() : QVariant(formula), ZorTableRecFormulaRole);
    item->setData(value, Qt::EditRole);
    m_tableChangeInProgress = previous;
    selectTableRange(m_tableView, row, row, column, column);
    return true;
}

bool ZorTableRecDialog::applyClearedCells(const QVector<ZorTableRecClearedCell> &cells,
                                          const TableSelectionState &selection, bool restore)
{
    auto *model = m_tableView ? qobject_cast<QStandardItemModel *>(m_tableView->model()) : nullptr;
    if (!model)
        return false;
    for (const ZorTableRecClearedCell &cell : cells) {
        if (cell.row >= model->rowCount() || cell.column >= model->columnCount())
            return false;
    }
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    for (const ZorTableRecClearedCell &cell : cells) {
        QStandardItem *item = model->item(cell.row, cell.column);
        if (!item) {
            item = new QStandardItem;
            model->setItem(cell.row, cell.column, item);
        }
        if (restore) {
            item->setData(cell.formula.isEmpty() ? QVariant() : QVariant(cell.formula), ZorTableRecFormulaRole);
            item->setData(cell.value, Qt::EditRole);
            item->setCheckable(cell.checkable);
            item->setData(cell.checkState, Qt::CheckStateRole);
        } else {
            item->setData(QVariant(), ZorTableRecFormulaRole);
            item->setData(QVariant(), Qt::EditRole);
            item->setData(QVariant(), Qt::CheckStateRole);
            item->setCheckable(false);
        }
    }
    if (selection.isValid())
        selectTableRange(m_tableView, selection);
    m_tableView->viewport()->update();
    m_tableView->setFocus(Qt::OtherFocusReason);
    m_tableChangeInProgress = previous;
    return true;
}

void ZorTableRecDialog::prepareForTableStructureChange()
{
    // An open cell editor commits when it loses the focus.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_tableView && m_tableView->isAncestorOf(focus))
        m_tableView->setFocus(Qt::OtherFocusReason);
    m_tableView->clearSpans();
}

void ZorTableRecDialog::finishTableStructureChange()
{
    if (m_tableView->model() != m_workbook->currentModel())
        m_tableView->setModel(m_workbook->currentModel());
    m_workbook->applyCurrentSpansToView(m_tableView);
    captureOriginalContentAlignments();
    applyContentAlignmentToView();
    refreshTableViewForDpi();
}

void ZorTableRecDialog::mergeSelectedCells()
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    QAbstractItemModel *model = m_tableView->model();
    bool hasContent = false;
    for (int r = b.firstRow; r <= b.lastRow && !hasContent; ++r) {
        for (int c = r == b.firstRow ? b.firstColumn + 1 : b.firstColumn; c <= b.lastColumn; ++c) {
            if (!tableCellText(model, r, c).isEmpty()) {
                hasContent = true;
                break;
            }
        }
    }
    if (hasContent) {
        ZorMsgBox box(this);
        box.setTitle(tr("Merge Cells"));
        box.setMessage(tr("Only the upper-left cell's content will be kept. Continue?"));
        box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
        box.setButton(ZorMsgBox::Confirm, tr("Merge"), ZorMsgBox::Danger);
        box.setDefaultButton(ZorMsgBox::Cancel);
        if (box.exec() != ZorMsgBox::Confirm)
            return;
    }
    prepareForTableStructureChange();
    const bool ok = m_workbook->mergeCells(b.firstRow, b.firstColumn, b.rowCount(), b.columnCount());
    finishTableStructureChange();
    if (ok) {
        m_undoManager->clear();
        selectTableRange(m_tableView, b);
    }
}

void ZorTableRecDialog::unmergeSelectedCells()
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    prepareForTableStructureChange();
    const bool ok = m_workbook->unmergeCells(b.firstRow, b.lastRow, b.firstColumn, b.lastColumn);
    finishTableStructureChange();
    if (ok) {
        m_undoManager->clear();
        selectTableRange(m_tableView, b);
    }
}

void ZorTableRecDialog::insertSelectedRows(bool below)
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    prepareForTableStructureChange();
    const int row = below ? b.lastRow + 1 : b.firstRow;
    const bool ok = m_workbook->insertRows(row, 1);
    finishTableStructureChange();
    if (ok)
        selectTableRange(m_tableView, row, row, 0, m_tableView->model()->columnCount() - 1);
}

void ZorTableRecDialog::insertSelectedColumns(bool right)
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    prepareForTableStructureChange();
    const int column = right ? b.lastColumn + 1 : b.firstColumn;
    const bool ok = m_workbook->insertColumns(column, 1);
    finishTableStructureChange();
    if (ok)
        selectTableRange(m_tableView, 0, m_tableView->model()->rowCount() - 1, column, column);
}

void ZorTableRecDialog::removeSelectedRows()
{
    removeSelectedSections(Qt::Vertical);
}

void ZorTableRecDialog::removeSelectedColumns()
{
    removeSelectedSections(Qt::Horizontal);
}

void ZorTableRecDialog::removeSelectedSections(Qt::Orientation orientation)
{
    const TableSelectionState b = tableSelectionBounds(m_tableView, true);
    if (!b.isValid() || m_workbook->isEmpty())
        return;
    const QByteArray bytes = m_workbook->saveState();
    if (bytes.isEmpty()) {
        qWarning().noquote() << (orientation == Qt::Vertical
                                     ? "[ZorTableRecDialog::removeSelectedRows] Failed to capture undo state"
                                     : "[ZorTableRecDialog::removeSelectedColumns] Failed to capture undo state");
        return;
    }
    const TableSelectionState s = captureTableSelectionState();
    const int first = orientation == Qt::Vertical ? b.firstRow : b.firstColumn;
    const int count = orientation == Qt::Vertical ? b.rowCount() : b.columnCount();
    if (!removeTableSections(orientation, first, count))
        return;
    ZorTableRecUndoOperation operation;
    operation.undo = [this, bytes, s] { return restoreTableState(bytes, s); };
    operation.redo = [this, orientation, first, count] { return removeTableSections(orientation, first, count); };
    operation.snapshotBytes = bytes.size();
    m_undoManager->addOperation(operation);
}

ZorTableRecDialog::TableSelectionState ZorTableRecDialog::captureTableSelectionState() const
{
    return tableSelectionBounds(m_tableView, true);
}

bool ZorTableRecDialog::removeTableSections(Qt::Orientation orientation, int first, int count)
{
    if (m_workbook->isEmpty() || !m_tableView || !m_tableView->model() || count <= 0 || first < 0)
        return false;
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    prepareForTableStructureChange();
    const bool ok = orientation == Qt::Vertical ? m_workbook->removeRows(first, count)
                                                : m_workbook->removeColumns(first, count);
    finishTableStructureChange();
    if (ok) {
        QAbstractItemModel *model = m_tableView->model();
        if (orientation == Qt::Vertical) {
            const int row = std::min(first, model->rowCount() - 1);
            selectTableRange(m_tableView, row, row, 0, model->columnCount() - 1);
        } else {
            const int column = std::min(first, model->columnCount() - 1);
            selectTableRange(m_tableView, 0, model->rowCount() - 1, column, column);
        }
        m_tableView->setFocus(Qt::OtherFocusReason);
    }
    m_tableChangeInProgress = previous;
    return ok;
}

bool ZorTableRecDialog::restoreTableState(const QByteArray &stateBytes, const TableSelectionState &selection)
{
    const bool previous = m_tableChangeInProgress;
    m_tableChangeInProgress = true;
    prepareForTableStructureChange();
    const bool ok = m_workbook->restoreState(stateBytes);
    if (ok) {
        applyWorkbookToView();
        if (selection.isValid())
            selectTableRange(m_tableView, selection);
    } else {
        finishTableStructureChange();
    }
    m_tableChangeInProgress = previous;
    return ok;
}
