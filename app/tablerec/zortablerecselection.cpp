#include "zortablerecselection.h"

#include "zortablerecexceltableview.h"
#include "zortablerecnumberformat.h"
#include "zortablerecworkbook.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLocale>

#include <algorithm>

ZorTableRecSelectionState tableSelectionBounds(QAbstractItemView *view, bool useSelection)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || model->rowCount() <= 0 || model->columnCount() <= 0)
        return {};
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    const ZorTableRecSelectionState whole{0, rows - 1, 0, columns - 1};
    QItemSelectionModel *selection = view->selectionModel();
    if (!useSelection || !selection || selection->selection().isEmpty())
        return whole;
    ZorTableRecSelectionState b{rows, -1, columns, -1};
    for (const QItemSelectionRange &range : selection->selection()) {
        if (!range.isValid() || range.model() != model)
            continue;
        b.firstRow = std::min(b.firstRow, range.top());
        b.firstColumn = std::min(b.firstColumn, range.left());
        b.lastRow = std::max(b.lastRow, range.bottom());
        b.lastColumn = std::max(b.lastColumn, range.right());
    }
    if (!b.isValid())
        return whole;
    b.firstRow = std::clamp(b.firstRow, 0, rows - 1);
    b.lastRow = std::clamp(b.lastRow, 0, rows - 1);
    b.firstColumn = std::clamp(b.firstColumn, 0, columns - 1);
    b.lastColumn = std::clamp(b.lastColumn, 0, columns - 1);
    return b;
}

void selectTableRange(QAbstractItemView *view, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    if (!model || !selection || model->rowCount() <= 0 || model->columnCount() <= 0)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    const int top = std::clamp(firstRow, 0, rows - 1);
    const int bottom = std::max(top, std::min(lastRow, rows - 1));
    const int left = std::clamp(firstColumn, 0, columns - 1);
    const int right = std::max(left, std::min(lastColumn, columns - 1));
    const QModelIndex topLeft = model->index(top, left);
    selection->select(QItemSelection(topLeft, model->index(bottom, right)), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    if (auto *grid = qobject_cast<ZorTableRecExcelTableView *>(view))
        grid->setSelectionAnchorIndex(topLeft);
}

QString tableCellText(const QAbstractItemModel *model, int row, int column)
{
    if (!model)
        return QString();
    const QModelIndex index = model->index(row, column);
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid())
        return QVariant(check.toInt() == Qt::Checked).toString();
    // As the grid shows it: in the cell's number format, or its formula.
    return zorTableRecCellText(index.data(Qt::EditRole), index.data(ZorTableRecFormulaRole).toString(),
                               index.data(ZorTableRecNumberFormatRole).toString(), QLocale());
}
