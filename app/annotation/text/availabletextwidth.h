#pragma once

#include <QRectF>

class QGraphicsItem;

// How far, in the item's own units, its x axis runs from the item's origin
// until it leaves `rect` (scene coordinates): the room a text placed there
// has before it must wrap. -1 when there is no such length.
double CalculateAvailableTextWidth(const QGraphicsItem *item, const QRectF &rect);
