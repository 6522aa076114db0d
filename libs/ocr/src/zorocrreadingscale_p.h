#pragma once

// The scale a picture is read at, from its text's own line height: text
// drawn at a screen's scale of 2 has lines twice as tall as the models read
// best and is read at half its size; text of an ordinary size is read at its
// own, whatever screen it was taken from (a program on a monitor of ratio 2
// may draw at 1): the same pixels of such text give the same text on every
// monitor. The monitor's ratio only tells where text between ordinary and
// twice that counts as large: a page at ratio 1 with lines of 30 keeps its
// own size (and its boxes and colours as read there), a terminal drawn at a
// scale of 2, lines of 27 broken into words by detection, is read at half.

#include "zorocr2_export.h"
#include "zorocrtypes.h"

namespace ZorOcr {

// The line height (a box's short side, as detection finds it) text is read
// nearest to, by ratio: the desktop's 13 px text gives lines of about 19
// and a page's large print about 30, read at their size up to 36; on a
// monitor of a ratio above 1 lines from this height up are the desktop's
// text drawn at the monitor's scale (at 2 about 27) and read at half.
constexpr double kReadLineHeight = 25.5;
// The height of the text's lines, in the boxes' pixels: the height below
// which three quarters of the text's length lie (the boxes' short sides
// weighted by their lengths), so that whole lines count more than the
// words and pieces large print spaced wide is also found in, whose boxes
// are lower than their line where their letters are short; 0 without boxes.
ZOROCR2_TESTS_EXPORT double textLineHeight(const TextBoxList &boxes);
// The same over the lines of a layout.
ZOROCR2_TESTS_EXPORT double textLineHeight(const TextBlockList &layout);
// 1 / n for the whole n that brings lines of that height nearest to
// kReadLineHeight by ratio, at least 1 / 2 for lines from that height up at
// a pixel ratio above 1; 1 for none.
ZOROCR2_TESTS_EXPORT double readingScale(double lineHeight, double pixelRatio);

} // namespace ZorOcr
