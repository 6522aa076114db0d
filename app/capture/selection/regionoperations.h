#pragma once

// Region edits of a selection: adding a shape to the selected region or
// cutting it away, and the rectangles to repaint when a rectangle changes.

#include "zormultiscreenshot.h"

#include <QPainterPath>
#include <QRectF>
#include <QVector>

namespace ZorMultiScreenShot {

// `base` united with `shape` (RegionUnite) or minus it (any other edit), with
// the odd-even fill rule; a copy of `base` for RegionNone or an empty shape.
QPainterPath ApplyRegionOperation(const QPainterPath &base, const QPainterPath &shape, RegionOperation operation);

} // namespace ZorMultiScreenShot

// The rectangles whose union covers what lies in exactly one of `a` and `b`:
// a and b themselves when they do not intersect, else the strips of each
// outside their intersection.
QVector<QRectF> unionMinusIntersection(const QRectF &a, const QRectF &b);
