#pragma once

// The value of a formula in the common spreadsheet formula language, as
// spreadsheet programs compute it: numbers, texts in double quotes, TRUE and
// FALSE, cell references with or without "$" and a sheet ("B3", "$B$3",
// "Costs!B3", "'Q1 costs'!B3"), ranges ("B2:B9", "B:B", "2:4"), the
// operators + - * / ^ & = <> < > <= >=, unary minus and plus, the percent
// sign and parentheses, and the functions SUM, AVERAGE, MIN, MAX, COUNT,
// COUNTA, IF, AND, OR, NOT, ROUND, ROUNDUP, ROUNDDOWN, ABS and PRODUCT.
// Dates are serial numbers (day 1 is 1900-01-01), so a date plus 30 is the
// date 30 days later. Errors are values: "#DIV/0!", "#VALUE!", "#REF!",
// "#NAME?", "#N/A", "#NUM!", "#NULL!", and a formula that reads one gives it.
//
// Contract: a formula is computed, or it is not; it never gets a guessed
// value. Not computed are formulas this evaluator does not read (another
// function, a defined name, an array, a syntax it does not know), formulas
// that read a cell whose value is not known (`std::nullopt` from the
// cells), and formulas past the bounds of its own work: longer than 8,192
// characters or nested deeper than 100 levels of parentheses and functions
// (Excel's own bounds are 8,192 and 64), or reading more cells than the
// caller allows (`mayRead`). Within them its stack stays under a few
// hundred KiB and its time follows the formula's length and the cells it
// reads: a run of terms or of signs, however long, is no deeper.
// Callers: the workbook's recalculation, which gives a formula whose inputs
// changed its new value, or none when it is not computed.

#include <QString>
#include <QVariant>

#include <optional>

class ZorTableRecFormulaCells
{
public:
    virtual ~ZorTableRecFormulaCells() = default;
    // The sheet a name denotes (case does not matter), empty when none does.
    virtual QString sheetNamed(const QString &name) const = 0;
    // Rows and columns of a sheet, for whole-column and whole-row ranges.
    virtual int rowCount(const QString &sheet) const = 0;
    virtual int columnCount(const QString &sheet) const = 0;
    // The value of a 0-based cell: a number, a QString, a bool, a date, an
    // invalid QVariant for an empty cell; std::nullopt when it is not known.
    // A formula's error value is its text ("#DIV/0!").
    virtual std::optional<QVariant> value(const QString &sheet, int row, int column) const = 0;
    // Asked before the cells of a range are read, with their number: false
    // when the caller's budget for reading is spent, and the formula is not
    // computed.
    virtual bool mayRead(qint64 cells) const
    {
        Q_UNUSED(cells)
        return true;
    }
};

// The value of `formula` (without its "="), on sheet `sheet`: a double, a
// QString (an error is its text), a bool; std::nullopt when not computed.
std::optional<QVariant> zorTableRecEvaluateFormula(const QString &formula, const QString &sheet,
                                                   const ZorTableRecFormulaCells &cells);

// True for the texts of the error values.
bool zorTableRecIsFormulaError(const QVariant &value);
