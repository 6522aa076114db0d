#pragma once

#include "zorformularec_export.h"

#include <QString>
#include <QStringList>

// LaTeX to MathML ("block" or "inline"), MathML to Office Math Markup, and a
// Word document of OMML formulas. Empty text or false means failure, which
// includes LaTeX longer than kFormulaMaxLength and running out of memory.
ZORFORMULAREC_EXPORT QString Latex2MathML(const QString &latex, const QString &mode);
ZORFORMULAREC_EXPORT QString MathML2OMML(const QString &mathml);
ZORFORMULAREC_EXPORT bool OMML2Docx(const QStringList &omml, const QString &path);

// This user's own folder (0700, in the cache) for Word documents written
// only to be opened: fixed names in the shared temporary folder could be
// planted or read by other users. Empty when it cannot be made.
ZORFORMULAREC_EXPORT QString FormulaDocxFolder();
