#pragma once

// Where a window takes pointer input. X hands a window every click inside
// its rectangle, even on pixels a compositor shows fully transparent, so a
// translucent window that paints only part of itself limits its input to
// that part; the rest passes to the windows below. A window kept mapped
// only to listen shows none of its pixels.

#include "zorsystemutils_export.h"

#include <QRegion>

class QWidget;

// Input only inside `region` (widget coordinates); false without an X
// display. The window is created when it does not exist yet.
ZORSYSTEMUTILS_EXPORT bool SetWindowInputShape(QWidget *widget, const QRegion &region);
// Input on the whole window again.
ZORSYSTEMUTILS_EXPORT bool ClearWindowInputShape(QWidget *widget);
// The window's input shape as the server holds it (widget coordinates);
// empty without an X display.
ZORSYSTEMUTILS_EXPORT QRegion WindowInputShape(QWidget *widget);
// The window shows no pixel (an empty bounding shape) while it stays
// mapped: a window that only listens is never on the screen, nor in the
// program's own pictures of it, compositor or not. False without an X
// display. Callers: the session listener's one-pixel window.
ZORSYSTEMUTILS_EXPORT bool SetWindowShowsNothing(QWidget *widget);
