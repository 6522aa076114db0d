#pragma once

// Colours of the automatic mosaic's overlay and scan animation, taken from
// the theme's semantic tokens so both follow the light and dark modes.

#include "zormosaicobjdetgraphicitem.h"

#include <QColor>
#include <QString>

// "rgba(r, g, b, a)" with alpha on the 0..255 scale (not the style sheets'
// 0..1); any other text goes to QColor's own name parsing.
QColor parseRgbaColor(const QString &text);

// A literal colour is used as it is; otherwise the token's value in the
// current theme mode. Invalid when neither names a colour.
QColor resolveThemeColor(const QString &token);

// The overlay's eight colours and five numbers.
void fillAutoMosaicOverlayStyle(ZorMosaicObjDetGraphicItem::Params *params);
