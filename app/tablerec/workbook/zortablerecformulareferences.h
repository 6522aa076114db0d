#pragma once

// Cell references inside a formula: moved as rows or columns are inserted
// or deleted, the way spreadsheet programs move them, and listed as the
// cell ranges a formula reads. Relative and absolute references alike
// ("B2", "$B$2", "B$2"), cell ranges ("B2:B5"), whole columns or rows
// ("B:B", "3:5"), with or without a sheet ("Costs!B2", "'Q1 costs'!B2:C4").
// Text in double quotes and names that only look like references (a
// function "LOG10(", a name "A1_total") are no references.

#include <QRect>
#include <QString>
#include <QVector>

struct ZorTableRecBandEdit
{
    // Rows (Qt::Vertical) or columns (Qt::Horizontal).
    Qt::Orientation axis = Qt::Vertical;
    // 0-based index of the first row or column inserted or deleted.
    int at = 0;
    // Above 0 inserts this many, below 0 deletes as many.
    int count = 0;
    // The sheet edited, and the sheet the formula is on.
    QString editedSheet;
    QString formulaSheet;
};

struct ZorTableRecShiftedFormula
{
    QString formula;
    // A deletion took cells out of a range or took a referenced cell away
    // ("#REF!", written without its sheet, as every reader takes it): the
    // formula's last value may no longer be its value. Inserted cells are
    // empty, so a range that grows by them keeps its value.
    bool reshaped = false;
};

// The formula, without its leading "=", with its references moved.
ZorTableRecShiftedFormula zorTableRecShiftFormula(const QString &formula, const ZorTableRecBandEdit &edit);

struct ZorTableRecCellRange
{
    QString sheet;
    QRect cells; // 0-based columns (x) and rows (y)
};

// The ranges the formula on `formulaSheet` reads.
QVector<ZorTableRecCellRange> zorTableRecFormulaRanges(const QString &formula, const QString &formulaSheet);
