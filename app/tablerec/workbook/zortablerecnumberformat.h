#pragma once

// What a cell shows and copies: its value written in the cell's number
// format (dates, percentages, fixed decimals), or the text of a formula that
// has no value yet.

#include <QString>
#include <QVariant>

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
// the formatted value.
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
