#pragma once

#include <QList>

// Platform side of focus and stacking (X11 through the window manager).
// Our windows that the window manager lists, front first.
QList<quint64> zorManagedWindowsFrontFirst();
// Stacks bypassing windows directly below a window's outermost frame (and
// has the frame repainted) when one stands above it; puts them on top again.
void zorStackBelow(const QList<quint64> &windows, quint64 window);
// Raises each window to the top of its layer in turn, as a program restacks
// its own windows (a pager's restack message is ignored by xfwm4).
void zorRaiseToTop(const QList<quint64> &windows);
// Clicks pass through the window (empty input shape) or reach it again.
void zorSetInputTransparent(quint64 window, bool transparent);
// The window in front and asking the window manager to activate a window.
quint64 zorActiveWindowId();
void zorActivateWindowId(quint64 window);
// Moves the X focus off `windows` to the pointer's root when one of them
// still holds it since the user's last act.
void zorReleaseInputFocus(const QList<quint64> &windows);
