#pragma once

// What a cell shows and copies: its value written in the cell's number
// format (dates, percentages, fixed decimals), or the text of a formula that
// has no value yet.

#include <QString>
#include <QVariant>

#include <optional>

class QLocale;

// True for the value kinds spreadsheets store as numbers.
bool zorTableRecIsNumber(const QVariant &value);

// The format code of one of the number formats every workbook has without
// listing them (numFmtId 0 to 49); empty for General and unknown ids.
QString zorTableRecBuiltInNumberFormat(int id);

// `value` written in the format `code`; the value's plain text when the
// code is empty, General, text ("@") or a kind this reader does not format.
QString zorTableRecFormatValue(const QVariant &value, const QString &code, const QLocale &locale);

// The text of a cell: "=" and the formula when it has no value, otherwise
// the formatted value (nothing for a formula whose value is "").
QString zorTableRecCellText(const QVariant &value, const QString &formula, const QString &code,
                            const QLocale &locale);

// The text a number cell's editor starts with: the value as the cell's
// format shows it (a date, a percentage) but with every digit it has.
QString zorTableRecEditText(const QVariant &value, const QString &code, const QLocale &locale);

// The value for `text` typed into a number cell of format `code`: a date
// for a date format, a fraction for "30%" or, in a percent format, "30";
// an invalid QVariant for text that is no number of that kind or that a
// number cannot hold (overflow, a date out of range).
QVariant zorTableRecValueFromEditText(const QString &text, const QString &code, const QLocale &locale);

// A number written as text the way spreadsheets read one, in `locale`'s
// forms or the C form: "3", " 3 ", "-2", "1e3", "1,000" (groups of three),
// "50%", "$5", "5$", "-$5", "(5)" (an amount below zero), "2027-03-01",
// "1/4/2027" (the locale's order of day and month), "2027-03-01 12:30",
// "12:30", "TRUE". Its kind is the format typing it gives a General cell.
struct ZorTableRecTextNumber
{
    enum Kind { Plain, Grouped, Percent, Currency, Scientific, Date, DateTime, Time, Boolean };
    double value = 0;
    Kind kind = Plain;
};
std::optional<ZorTableRecTextNumber> zorTableRecNumberFromText(const QString &text, const QLocale &locale);
