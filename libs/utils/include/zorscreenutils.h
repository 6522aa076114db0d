#pragma once

#include "zorutils_export.h"

#include <QList>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

// The screen for a global point: the one containing it, else the nearest;
// null only when the application has no screen at all.
ZORUTILS_EXPORT QScreen *ZorScreenAt(QPoint const &point);

// Sizes the dialog to its content and centres it on the mouse pointer,
// inside the usable area of the pointer's screen.
ZORUTILS_EXPORT void adjustDialogToCursorCenter(QWidget *widget);

// Index of the rectangle nearest to the point (Euclidean gap, the first of
// equals wins); -1 for an empty list.
ZORUTILS_TESTS_EXPORT int zorNearestRectIndex(const QList<QRect> &rects, const QPoint &point);
// Where a widget of `size` centred on `pointer` goes inside `area`.
ZORUTILS_TESTS_EXPORT QPoint zorCenteredTopLeft(const QSize &size, const QPoint &pointer, const QRect &area);
