#pragma once

// The shades of a theme's colours for where text meets them, added to one
// mode's variable map: fills white text reads on, and text colours that read
// on every background of the mode.

#include <QColor>
#include <QMap>
#include <QString>

namespace ZorStyle {
namespace Detail {

// `main` is the colour the shades of the main colour come from; the others
// come from the map's own base colours.
void addReadableShades(QMap<QString, QString> &map, const QColor &main);

} // namespace Detail
} // namespace ZorStyle
