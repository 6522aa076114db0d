#pragma once

#include "zorformularec_export.h"

#include <QString>

// Removes one outer layer of math delimiters ($$, \[, \(, $, equation) and trims.
ZORFORMULAREC_EXPORT QString FormulaStripLatexDelimiters(QString latex);
// Drops the whitespace that does not change the meaning of LaTeX math. Input
// nested deeper than the parser allows comes back unchanged.
ZORFORMULAREC_EXPORT QString FormulaRemoveRedundantLatexSpaces(const QString &latex);
// Converters to Typst and AsciiMath; empty text for empty or too deeply nested input.
ZORFORMULAREC_EXPORT QString FormulaLatexToTypst(const QString &latex);
ZORFORMULAREC_EXPORT QString FormulaLatexToAsciiMath(const QString &latex);
