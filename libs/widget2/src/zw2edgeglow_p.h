#pragma once

// Edge analysis for the edge sweep: gradient edges of an image and a soft
// glow mask around them.

#include "zorwidget2_export.h"

#include <QImage>

namespace ZorWidget2 {
namespace Internal {

// Grayscale8 image on the input's pixel grid: the gradient magnitude of the
// image's luminance (over black where transparent), 255 at the strongest edge.
ZORWIDGET2_TESTS_EXPORT QImage DetectImageEdges(const QImage &image);

// Premultiplied ARGB32 image of the edge image's size whose alpha is the glow:
// edges weaker than threshold (0..1) are dropped, the rest scaled by strength
// and blurred over radius pixels.
ZORWIDGET2_TESTS_EXPORT QImage CreateEdgeGlowMask(const QImage &edges, double threshold, double strength, double radius);

} // namespace Internal
} // namespace ZorWidget2
