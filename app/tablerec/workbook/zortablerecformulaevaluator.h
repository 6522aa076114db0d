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
// function, a defined name, an array, a syntax it does not know) and
// formulas that read a cell whose value is not known (`std::nullopt` from
// the cells). Callers: the workbook's recalculation, which gives a formula
// whose inputs changed its new value, or none when it is not computed.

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
};

// The value of `formula` (without its "="), on sheet `sheet`: a double, a
// QString (an error is its text), a bool; std::nullopt when not computed.
std::optional<QVariant> zorTableRecEvaluateFormula(const QString &formula, const QString &sheet,
                                                   const ZorTableRecFormulaCells &cells);

// True for the texts of the error values.
bool zorTableRecIsFormulaError(const QVariant &value);
