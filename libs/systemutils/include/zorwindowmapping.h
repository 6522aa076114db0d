#pragma once

// Whether the X server has taken windows off the screen: a hide asks for
// the unmap, the server carries it out later.

#include "zorsystemutils_export.h"

#include <QList>

class QWidget;

// Waits, at most timeoutMs, until none of the widgets' windows is viewable
// on the server, nor the window manager's frame around one; true when none
// is. Widgets without a window count as unmapped; true without an X display.
ZORSYSTEMUTILS_EXPORT bool WaitUntilUnmapped(const QList<QWidget *> &widgets, int timeoutMs);
