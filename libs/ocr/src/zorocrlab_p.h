#pragma once

// sRGB to 8-bit CIE Lab (D65) as OpenCV's COLOR_RGB2Lab gives it (L scaled
// to 0..255, a and b offset by 128): within one level per channel of its
// float path, within three of its 8-bit path (which interpolates a coarse
// table in fixed point and is itself up to three levels off the float path).
// OpenCV builds the tables of both paths in software floating point on the
// first conversion of a process (about 80 ms); a block's colours need a few
// kilobytes of tables instead.

#include "zorocr2_export.h"

#include <array>
#include <cstdint>

namespace ZorOcr {

ZOROCR2_TESTS_EXPORT std::array<std::uint8_t, 3> labOfRgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b);

} // namespace ZorOcr
