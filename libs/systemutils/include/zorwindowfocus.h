#pragma once

// How our windows take or give up the keyboard focus and the mouse:
// click-through windows, activation, stacking order of a group of windows,
// the application that was in front before a capture, and the input-method
// composition of text editing. A handle is the value of QWidget::winId().

#include "zorsystemutils_export.h"

#include <QList>

class QWidget;

ZORSYSTEMUTILS_EXPORT void SetWindowIgnoreMouse(QWidget *widget, bool ignore);
// Stacks windows of ours that bypass the window manager directly below a
// window (below its frame when it has one), so that it shows above them,
// and has the window painted anew whole: a compositor may otherwise keep
// showing what stood over it. Nothing is asked when none of them stands
// above it. RaiseWindowsToTop puts them back on top of everything.
ZORSYSTEMUTILS_EXPORT void StackWindowsBelow(const QList<quint64> &handles, QWidget *window);
ZORSYSTEMUTILS_EXPORT void RaiseWindowsToTop(const QList<quint64> &handles);
ZORSYSTEMUTILS_EXPORT void SetWindowPassthroughMouse(QWidget *widget, bool passthrough);
ZORSYSTEMUTILS_EXPORT void SetPanelHidesOnDeactivate(QWidget *widget, bool hides);
ZORSYSTEMUTILS_EXPORT void RegisterDragTypes(QWidget *widget);

ZORSYSTEMUTILS_EXPORT void ActivateMacInputMethodSession(QWidget *widget);
ZORSYSTEMUTILS_EXPORT bool HasMacInputMethodMarkedText(QWidget *widget);
ZORSYSTEMUTILS_EXPORT void DiscardMacInputMethodSession(QWidget *widget);
ZORSYSTEMUTILS_EXPORT bool checkAndRaiseIMEWindow();
ZORSYSTEMUTILS_EXPORT void stopModal();

// The window in front before a capture, given the keyboard back once. The
// window manager is asked as a pager asks, with the server's time of now,
// so one behind on its events still focuses it.
ZORSYSTEMUTILS_EXPORT void SaveActiveWindow();
ZORSYSTEMUTILS_EXPORT void ClearActiveWindow();
ZORSYSTEMUTILS_EXPORT void RestoreActiveWindow();
// Before windows that took the keyboard themselves, past the window manager
// (the capture's), go, while a window the user's act made since the capture
// began (ActivateWindowMadeByUser: a pin) is not active yet: the focus they
// still hold goes to the pointer's root, unless it moved since the user's
// last act. Else it falls back to the root as they unmap, which xfwm4 takes
// for a window that vanished and gives to the window it focused last, after
// or instead of the new window. With no such window the focus is left to
// fall back so.
// Callers: the capture window closing (ScreenShotWindow::exitShot).
ZORSYSTEMUTILS_EXPORT void ReleaseInputFocus(const QList<QWidget *> &windows);

// Activation (ActivateTopmostCandidateWindow, ActivateWindowInForeground,
// ActivateWindowMadeByUser, RestoreCandidateWindowZOrder). Invariant: the window activated is the
// application's active window (QApplication::activeWindow, its graphics
// scenes active) once the platform has it focused, also when it was hidden
// and shown again while Qt still counted it focused from before.
// Callers: the capture coming up (Zorbel::runScreenShot) and back from a
// regrab (ScreenShotView), pins (PinWindowManager, the pointer handed to a
// pin, a pin the user made), the long screenshot window, the onboarding
// window.
ZORSYSTEMUTILS_EXPORT bool ActivateTopmostCandidateWindow(const QList<quint64> &handles);
ZORSYSTEMUTILS_EXPORT bool ActivateWindowInForeground(QWidget *widget);
// Raises and activates a window that the user's own act has just made (a
// new pin), as the user's pager would: a window manager that weighs an
// application's request against its last focus change (xfwm4 after a
// capture closed) grants it too. Never for what the program shows on its own.
// Callers: app/pins (a pin made from the user's picture or text).
ZORSYSTEMUTILS_EXPORT void ActivateWindowMadeByUser(QWidget *widget);
ZORSYSTEMUTILS_EXPORT QList<quint64> GetCandidateWindowZOrder(const QList<quint64> &handles);
ZORSYSTEMUTILS_EXPORT void RestoreCandidateWindowZOrder(const QList<quint64> &handles);
ZORSYSTEMUTILS_EXPORT bool PrimeMacWindowMouseTracking(const QList<quint64> &handles);
