#pragma once

// Cutting a tall image into overlapping bands for services that take images
// of a limited height.

#include <QImage>
#include <QList>

enum class ZorSplitDirection { Horizontal = 0, Vertical = 1 };

// Bands no longer than maxBand along the direction (1: stacked along the
// height, top to bottom), each overlapping the one before by overlap × maxBand
// pixels. An image that fits is its own single band; a null image, a band
// length below 1 or an overlap outside [0, 1) gives no band.
QList<QImage> SplitImage(const QImage &image, int direction, int maxBand, double overlap);
