#pragma once

// What the tools that draw either free strokes or rectangles (mosaic, eraser)
// share: how a saved item tells its kind, and the pen whose shape they use.

#include <QMap>
#include <QPen>
#include <QString>
#include <QVariant>

// A saved rectangle carries its selection rectangle, a saved stroke its path
// or start point; only params with neither follow the tool's current shape.
bool editItemSavedAsRectangle(const QMap<QString, QVariant> &params, int currentPathMode);

// Only its width and shape count: the tools paint it with their own brush.
QPen whiteRoundPen(double width);
