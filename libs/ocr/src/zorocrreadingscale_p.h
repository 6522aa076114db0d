#pragma once

// The scale a picture is read at, from its text's own line height: text
// drawn at a screen's scale of 2 has lines twice as tall as the models read
// best and is read at half its size; text of an ordinary size is read at its
// own, whatever screen it was taken from (a program on a monitor of ratio 2
// may draw at 1). The same pixels give the same text on every monitor.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

namespace ZorOcr {

// Lines up to this tall (a box's short side, as detection finds it) are
// read at their own size: the desktop's text of 13 to 28 px gives lines of
// about 17 to 30; the same text at a scale of 2, 34 to 60, is read at half.
constexpr double kLargestReadLineHeight = 32.0;
// The median line height of the boxes (a box's short side), in their
// pixels; 0 without boxes.
ZOROCR2_TESTS_EXPORT double medianLineHeight(const TextBoxList &boxes);
// The same over the lines of a layout.
ZOROCR2_TESTS_EXPORT double medianLineHeight(const TextBlockList &layout);
// 1 / n for the least whole n that brings lines of that height below
// kLargestReadLineHeight: 1 for lines below it (and for none).
ZOROCR2_TESTS_EXPORT double readingScale(double lineHeight);

} // namespace ZorOcr
