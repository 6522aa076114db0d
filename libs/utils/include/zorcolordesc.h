#pragma once

// Short colour descriptions, round colour swatches, a contrasting companion
// colour (white or a dark grey) and a checkerboard brush for transparency.

#include "zorutils_export.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QPixmap>
#include <QString>

enum ColorDescType {
    ColorDescRGB = 2,
    ColorDescRGBF = 4,
    ColorDescHSV = 8,
    ColorDescHSL = 16,
    ColorDescCMYK = 32,
    ColorDescHEX = 64,
    ColorDescHEXWithHash = 128,
    ColorDescBGR = 256,
};

ZORUTILS_EXPORT QColor ColorWithAlpha(QColor color, int alpha);
// "r, g, b", each right-aligned in three places.
ZORUTILS_EXPORT QString ColorToRGB10(QColor color);
// Lower-case hex digits, with or without "#".
ZORUTILS_EXPORT QString ColorToRGB16(QColor color, bool withHash);
// The colour in one notation; fieldWidth pads each number as QString::arg
// does; prefix asks for "RGB: " and the like. Unknown notations give "".
ZORUTILS_EXPORT QString getColorDesc(const QColor &color, ColorDescType type, int fieldWidth, bool prefix);

ZORUTILS_EXPORT QPixmap ColorDotPixmap(const QColor &color, int size, QMargins margins);
ZORUTILS_EXPORT QPixmap ColorDotPixmapSelected(const QColor &color, int size, QMargins margins);
ZORUTILS_EXPORT QIcon ColorDotIcon(const QColor &color, int size, QMargins margins, bool selected);
ZORUTILS_EXPORT QIcon ColorDotMenuIcon(const QColor &color, bool selected);

// White or #323232, whichever stands out better from the colour, optionally
// leaning towards a tone colour and also standing out from a third colour.
ZORUTILS_EXPORT QColor clacBackgroudColorAuto(const QColor &color);
ZORUTILS_EXPORT QColor clacBackgroudColorAuto(const QColor &color, const QColor &tone);
ZORUTILS_EXPORT QColor clacBackgroudColorAuto(const QColor &color, const QColor &tone, const QColor &third);

ZORUTILS_EXPORT QBrush genTransparentGridBrush(int squareSize, QColor base, QColor square);
