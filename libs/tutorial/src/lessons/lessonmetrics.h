#pragma once

// Lengths and fonts of the lesson pages: logical pixels times the kit's
// pixel ratio, halves rounded away from zero.

#include <QFont>

#include <algorithm>
#include <cmath>

namespace ZorTutorial {

inline int scaled(double value, double ratio)
{
    return int(std::lround(value * ratio));
}

// A copy of the font at this pixel size (at least 1) and weight.
inline QFont sizedFont(const QFont &base, double pixels, int weight)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

} // namespace ZorTutorial
