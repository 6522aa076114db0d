#pragma once

#include "zorformularec_export.h"

#include <QString>
#include <QStringList>

// LaTeX to MathML ("block" or "inline"), MathML to Office Math Markup, and a
// Word document of OMML formulas. Empty text or false means failure.
ZORFORMULAREC_TESTS_EXPORT QString Latex2MathML(const QString &latex, const QString &mode);
ZORFORMULAREC_TESTS_EXPORT QString MathML2OMML(const QString &mathml);
ZORFORMULAREC_TESTS_EXPORT bool OMML2Docx(const QStringList &omml, const QString &path);
