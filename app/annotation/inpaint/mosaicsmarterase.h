#pragma once

// The smart-erase fill of a mosaic item: the scene below the item, inside its
// rectangle, with the masked part refilled from its surroundings. When the
// fill fails the area is covered with mosaic blocks instead (and the user is
// told), so that what was to be erased never shows through.

#include <QBrush>
#include <QImage>
#include <QRectF>

class EditItem;

namespace MosaicSmartErase {

// A texture brush lying exactly over `area`, or no brush when there was
// nothing to fill (no scene, nothing rendered, an empty mask).
QBrush fill(EditItem *item, const QRectF &area, const QImage &mask, double mosaicStrength);

} // namespace MosaicSmartErase
