#pragma once

// Numbered badges: a number as text in one of five formats, and the badge
// itself (circle, rounded triangle or square, or the bare number) with its
// optional pointer, colours and centred number.

#include "zorarrow.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// 0 decimal, 1 Roman, 2 lowercase letters, 3 uppercase letters, 4 Chinese.
using SerialType = int;

QString NumberToSerialType(int number, SerialType type);
// Spreadsheet-column letters: 1 a, 26 z, 27 aa; empty below 1.
QString convertToTitle(int number, SerialType type);
QString SerialTypeExample(SerialType type);
double GetSerialOutlineWidth(double size);

// The badge shape for size s around `center` (circle radius s·√2); the number
// font gets the largest pixel size that fits, `textRect` the shape's bounds.
// With `pointer` the pointer goes there, else it joins the result.
QPainterPath GenSerialPath(double size, const QString &text, const QPointF &center, const QPointF &target,
                           QRectF &textRect, QFont &font, ArrowHeadType headType, bool fast, QPainterPath *pointer,
                           int style);

void PaintSerial(double size, QPainter *painter, const QPainterPath &path, const QColor &color, int style,
                 const QString &text, const QRectF &textRect, const QFont &font, const QString &outlineMode,
                 const QColor &outlineColor, const QPainterPath &pointer);
