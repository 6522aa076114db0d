#pragma once

// Rectangular parts of the table grid: the bounds of a selection, selecting a
// range again after a change, and a cell read as text. Shared by the export
// and the editing commands.

#include <QString>

class QAbstractItemModel;
class QAbstractItemView;

struct ZorTableRecSelectionState
{
    int firstRow = 0;
    int lastRow = -1;
    int firstColumn = 0;
    int lastColumn = -1;

    bool isValid() const { return lastRow >= firstRow && lastColumn >= firstColumn; }
    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastColumn - firstColumn + 1; }
};

// The whole table without useSelection or without a selection, else the
// bounding rectangle of the selection; invalid for a table without cells.
ZorTableRecSelectionState tableSelectionBounds(QAbstractItemView *view, bool useSelection);
void selectTableRange(QAbstractItemView *view, int firstRow, int lastRow, int firstColumn, int lastColumn);
inline void selectTableRange(QAbstractItemView *view, const ZorTableRecSelectionState &s)
{
    selectTableRange(view, s.firstRow, s.lastRow, s.firstColumn, s.lastColumn);
}
// The edit value as text; "true" or "false" for a cell with a check state
// (the workbook gives a cell one exactly when its value is a boolean).
QString tableCellText(const QAbstractItemModel *model, int row, int column);
