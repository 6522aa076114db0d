#pragma once

// Lexical helpers shared by the CSS colour and background parsers.

#include <QString>
#include <QStringList>

namespace ZorStyle {
namespace BackgroundInternal {
namespace CssParse {

// Trimmed C-locale number that must be finite.
bool parseNumber(const QString &text, double &out);
// Index of the first character outside parentheses at or after from, or -1.
int topLevelIndexOf(const QString &text, QChar wanted, int from);
// Cuts at the separator outside parentheses; pieces trimmed, empty ones kept.
QStringList splitTopLevel(const QString &text, QChar separator);
// Cuts at white space outside parentheses; empty pieces dropped.
QStringList splitOutsideParens(const QString &text);
enum class Unitless { Any, ZeroOnly, Never };
// A number with an angle unit (grad, turn, deg, rad, matched
// case-insensitively in that order), in degrees; the product must be finite.
bool parseAngleWithUnit(const QString &text, Unitless unitless, double &degrees);

} // namespace CssParse
} // namespace BackgroundInternal
} // namespace ZorStyle
