#pragma once

// The semantic colour vocabulary ("accent/accent", "surface/surface", ...)
// shared by the newer style sheets and painting code, with fixed light and
// dark values that never follow the main colour.

#include "zorstyle_export.h"

#include <QMap>
#include <QString>

namespace ZorStyle {

// Writes every semantic variable into the light and the dark map, replacing
// values of the same names and leaving all other entries alone.
ZORSTYLE_EXPORT void applyToColorVarMap(QMap<QString, QString> &lightMap, QMap<QString, QString> &darkMap);

} // namespace ZorStyle
