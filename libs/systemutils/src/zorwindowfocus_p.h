#pragma once

#include <QList>

// Platform side of focus and stacking (X11 through the window manager).
// Our windows that the window manager lists, front first.
QList<quint64> zorManagedWindowsFrontFirst();
// Puts `window` directly above `sibling` (or on top when sibling is 0).
void zorRestackAbove(quint64 window, quint64 sibling);
// Stacks bypassing windows directly below a window's outermost frame, and
// puts them on top again.
void zorStackBelow(const QList<quint64> &windows, quint64 window);
void zorRaiseToTop(const QList<quint64> &windows);
// Clicks pass through the window (empty input shape) or reach it again.
void zorSetInputTransparent(quint64 window, bool transparent);
// The window in front and asking the window manager to activate a window.
quint64 zorActiveWindowId();
void zorActivateWindowId(quint64 window);
