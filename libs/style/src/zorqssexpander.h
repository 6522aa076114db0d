#pragma once

// Expansion of the style-sheet dialect: var(Name), sca(N), Npt, and lines
// kept for one system or one theme mode only.

#include "zorstyle_export.h"

#include <QMap>
#include <QString>

namespace ZorStyle {
namespace Detail {

// Expands a sheet in one left-to-right pass, so a replacement never meets
// text produced by another one ("21pt" stays one token even when "1pt"
// occurs elsewhere). darkMode selects which "mode#" lines are dropped.
ZORSTYLE_TESTS_EXPORT QString expandQss(const QString &text, double ratio, const QMap<QString, QString> &vars,
                                        bool darkMode);

// Points to pixels at a ratio: a point is 1/72 inch on a 96 DPI design grid,
// so 16pt is 15px at ratio 1.
ZORSTYLE_TESTS_EXPORT int pointsToPixels(double points, double ratio);

} // namespace Detail
} // namespace ZorStyle
