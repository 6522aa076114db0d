#pragma once

#include "zorformularec_export.h"

#include <QString>

// The longest formula text the library takes in: tens of times any real
// formula, and short enough that typesetting and every conversion of it stay
// within a few tens of megabytes and a fraction of a second.
constexpr int kFormulaMaxLength = 32 * 1024;
// The message to show for a formula beyond that length; empty for any other.
ZORFORMULAREC_EXPORT QString FormulaLengthError(const QString &latex);

// Removes one outer layer of math delimiters ($$, \[, \(, $, equation) and trims.
ZORFORMULAREC_EXPORT QString FormulaStripLatexDelimiters(QString latex);
// Drops the whitespace that does not change the meaning of LaTeX math. Input
// longer than kFormulaMaxLength or nested deeper than the parser allows comes
// back unchanged.
ZORFORMULAREC_EXPORT QString FormulaRemoveRedundantLatexSpaces(const QString &latex);
// Converters to Typst and AsciiMath; empty text for empty, too long or too deeply nested input.
ZORFORMULAREC_EXPORT QString FormulaLatexToTypst(const QString &latex);
ZORFORMULAREC_EXPORT QString FormulaLatexToAsciiMath(const QString &latex);
