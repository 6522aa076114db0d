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
// Invariant: a value the evaluator gives is the value a spreadsheet gives
// for the same cells. The rules are LibreOffice's and the OOXML
// specification's: errors are values COUNT leaves out and COUNTA counts;
// a formula's empty text "" is text (COUNTA counts it, it is no 0), an
// empty cell is empty; numbers are equal when they agree to fifteen
// significant digits, and a sum that cancels but for that noise is 0;
// number-like text is read where a number is wanted as typing reads it
// ("2027-03-01", "50%", "$5", "1,000", "(5)", in the program's locale),
// but text typed into the arguments of SUM, AVERAGE, MIN, MAX, PRODUCT,
// AND and OR is "#VALUE!"; a number joins text with up to fifteen
// significant digits, in exponent form from 1E+15 (whole numbers below
// 2^53 in full) and below 1E-14
// ("x0.00001"); texts compare in the locale's collation, case aside; IF
// gives the reference it chose, not only its value.
// Where Excel and LibreOffice differ, this evaluator follows Excel, whose
// files these are, in four places: a boolean is a kind of its own (sorting
// above texts, left out of sums and counts of ranges, joined as "TRUE"),
// where LibreOffice's is the number 1, because the cells of xlsx files
// hold booleans as such and the table window shows them as check boxes;
// exponents have two digits ("1E-20", LibreOffice "1E-020"); zero to a
// negative power is "#DIV/0!" and a sheet the workbook lacks "#REF!" (the
// values Excel stored in the file); and where several errors meet, the
// first in reading order is the value. The corpus of
// tests/make_formula_corpus.py holds it, judged by LibreOffice.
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
    // The value of a 0-based cell: a number, a QString (a formula's "" is
    // the empty text), a bool, a date, an invalid QVariant for an empty
    // cell; std::nullopt when it is not known. A formula's error value is
    // its text ("#DIV/0!").
    virtual std::optional<QVariant> value(const QString &sheet, int row, int column) const = 0;
    // Asked before the cells of a range are read, with their number: false
    // when the caller's budget for reading is spent, and the formula is not
    // computed.
    virtual bool mayRead(qint64 cells) const
    {
        Q_UNUSED(cells)
        return true;
    }
    // True to compute as LibreOffice does, where a boolean is the number 1
    // or 0 (the cells then give booleans as numbers): for judging this
    // evaluator by LibreOffice's values. The workbook's cells say false.
    virtual bool booleansAreNumbers() const { return false; }
};

// The value of `formula` (without its "="), on sheet `sheet`: a double, a
// QString (an error is its text), a bool; std::nullopt when not computed.
std::optional<QVariant> zorTableRecEvaluateFormula(const QString &formula, const QString &sheet,
                                                   const ZorTableRecFormulaCells &cells);

// True for the texts of the error values.
bool zorTableRecIsFormulaError(const QVariant &value);
