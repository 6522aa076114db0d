#pragma once

// Plausible bounds for the sizes a pin's meta file holds. One flipped byte
// can name a window millions of pixels wide, and the restore would spend
// gigabytes and seconds on it: no side may be longer than the desktop's at
// the largest zoom, no picture larger than the decode cap, and every number
// must be finite.

#include <QRect>
#include <QString>

class PinWindowData;

namespace PinMetaBounds {

// The first meta value out of bounds, by its key; empty when all are
// plausible. desktop: the bounding rectangle of every screen.
QString firstImplausibleValue(const PinWindowData &data, const QRect &desktop);

} // namespace PinMetaBounds
