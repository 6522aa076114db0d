#pragma once

// Readable colour pairs: the WCAG contrast of two colours, and the shade of a
// colour (same hue and saturation, other lightness) that reaches a contrast
// against one or more colours it is drawn with. Pure colour arithmetic: it
// knows nothing of themes or widgets.

#include "zorutils_export.h"

#include <QColor>
#include <QVector>

namespace ZorContrast {

// WCAG AA for body text.
constexpr double kTextMinimum = 4.5;

// Relative luminance of the opaque colour, 0 (black) to 1 (white).
ZORUTILS_EXPORT double luminance(const QColor &color);

// (lighter + 0.05) / (darker + 0.05), from 1 to 21; alpha is ignored.
ZORUTILS_EXPORT double ratio(const QColor &a, const QColor &b);

// `color` itself when it already reaches `minimum` against every colour of
// `others`; else the nearest shade of it that does, darker when the others are
// lighter than it, lighter when they are darker. When no shade reaches it
// the extreme one (black or white) is returned. Alpha is kept.
ZORUTILS_EXPORT QColor readableShade(const QColor &color, const QVector<QColor> &others, double minimum = kTextMinimum);
ZORUTILS_EXPORT QColor readableShade(const QColor &color, const QColor &other, double minimum = kTextMinimum);

} // namespace ZorContrast
