#pragma once

#include "zorocrtypes.h"

namespace ZorOcrTestBoxes {

// An axis-parallel box in detection's corner order.
inline ZorOcr::TextBox rectBox(double x, double y, double w, double h)
{
    return ZorOcr::TextBox{ { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } };
}

} // namespace ZorOcrTestBoxes
