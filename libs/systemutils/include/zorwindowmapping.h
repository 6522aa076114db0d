#pragma once

// Where Qt's view of the program's windows and the X server's part: a hide
// asks for the unmap, the server carries it out later; a window's place is
// known to Qt only as the window manager reports it.

#include "zorsystemutils_export.h"

#include <QList>

class QWidget;

// Waits, at most timeoutMs, until none of the widgets' windows is viewable
// on the server, nor the window manager's frame around one; true when none
// is. Widgets without a window count as unmapped; true without an X display.
ZORSYSTEMUTILS_EXPORT bool WaitUntilUnmapped(const QList<QWidget *> &widgets, int timeoutMs);

// Qt's idea of a shown window's place can fall behind the server's for good:
// on a busy machine Qt may read the place back while a reparenting window
// manager has not yet put its frame where the window asked to be, and no
// later event corrects it; a move computed from that place then sends the
// window elsewhere. Keeps `window` in step: a moment after the window
// manager reported its place, the place is read from the server and, where
// the report is off by more than rounding, Qt is told the server's. A move
// the program made meanwhile stands. GUI thread; no-op without X.
// Callers: the desk ball (it slides from its place and stores it) and
// pins (their places are stored and restored).
ZORSYSTEMUTILS_EXPORT void KeepPlaceInStepWithServer(QWidget *window);
