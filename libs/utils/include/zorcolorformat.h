#pragma once

// Colour format templates: "rgb(%Re, %Gr, %Bl)" and the like. A "%" followed
// by one of 40 two-letter codes (and optionally a style letter) becomes a
// number or name computed from the colour, the mouse position or a rectangle.

#include "zorutils_export.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

// Expands the template; anything it does not recognise stays as written.
ZORUTILS_EXPORT QString ZorColorFormatString(const QColor &color, const QString &pattern, const QPoint &mousePos,
                                             const QRect &rect);
