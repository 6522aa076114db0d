#pragma once

// Painting a background through device-pixel tiles, for rectangles too large
// for one image or painters that are rotated, sheared, projected or clipped
// to several rectangles.

#include "zorcssbackground.h"

#include <QPainterPath>
#include <QRect>
#include <QTransform>

class QPainter;

namespace ZorStyle {
namespace BackgroundInternal {

// Intersects the painter's clip with the rectangle minus the exclusion,
// when the two meet.
void clipOutExcluded(QPainter *painter, const QRect &rect, const QRect &excluded);

// True when the transform is projective or does not keep the rectangle's
// edges on the device's axes (rotation, shear, degenerate scale).
bool isComplexTransform(const QTransform &m);

// The device's paintable area in device pixels.
QPainterPath deviceAreaPath(QPainter *painter, double ratio);

// drawExclusion is never painted; renderExclusion need not be rendered.
void renderTiledDirect(QPainter *painter, const QRect &rect, const BackgroundStyle &style, const QRect &drawExclusion,
                       const QRect &renderExclusion, double ratio);

} // namespace BackgroundInternal
} // namespace ZorStyle
