#pragma once

#include "zorsystemutils_export.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

class QWindow;

// Platform side of window levels.
ZORSYSTEMUTILS_TESTS_EXPORT void zorApplyWindowLevel(QWindow *window, int level);
ZORSYSTEMUTILS_TESTS_EXPORT int zorWindowLevel(const QWindow *window);

// Keeps a window that floats on its own out of task bars and pagers and out
// of the program's window group; called before each map.
ZORSYSTEMUTILS_TESTS_EXPORT void zorMarkFloatingWindow(QWindow *window);

// The states our windows ask the window manager for hold over hide and show.
//
// Contract: while a window of ours is shown and the window manager manages
// it (its WM_STATE is NormalState), its _NET_WM_STATE comes to hold every
// state the window asks for: _NET_WM_STATE_ABOVE while it has a level or
// Qt's stays-on-top flag, _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER once marked as floating on its own; and its
// _NET_WM_DESKTOP is all desktops while it asks for that; however late the
// window manager handles a hide and the show that follows. A window manager
// drops a window's states and desktop when it withdraws the window, and one
// behind (a busy machine) withdraws a window hidden and shown at once only
// after the show wrote them for the map. So besides being written before
// each map (zorApplyWindowLevel, zorMarkFloatingWindow, Qt for its own
// flag, the keeper for all desktops), what lacks is asked for by message
// whenever the window is shown or the window manager changes its WM_STATE,
// _NET_WM_STATE or _NET_WM_DESKTOP; a few times each time it manages the
// window, for one that refuses.
// Callers: zorApplyWindowLevel (every level), zorMarkFloatingWindow (pins and
// the desk bar's ball, through SetWindowFloatsOnItsOwn), zorKeepOnAllDesktops
// (SetWindowOnAllDesktops, SetMacWindowsOnDesktop: pins, the desk bar's
// ball), LiftUserWindowsWhenShown (app/main, so windows with Qt's
// stays-on-top flag alone are kept too).
ZORSYSTEMUTILS_TESTS_EXPORT void zorKeepWindowStates();
// Whether the window asks to be on all desktops, kept as above.
ZORSYSTEMUTILS_TESTS_EXPORT void zorKeepOnAllDesktops(QWindow *window, bool onAll);

// Makes a window the leader of a window group of its own (WM_HINTS), or
// puts it back into the group of the program's other windows. Window
// managers keep a dialog transient for the whole group (Qt's parentless
// modal dialogs) above the group's windows: xfwm4 gives it the layer of the
// highest one and lowers it only to just above the group's topmost window.
// A window that floats above other programs in that group kept such a
// dialog above the program the user went on in; and such a dialog with a
// level of its own, raised, took the group's windows into its layer.
ZORSYSTEMUTILS_TESTS_EXPORT void zorLeadOwnWindowGroup(QWindow *window, bool own);

// Puts the window at the back of its layer, over the connection that asked
// for its level: a window manager handles the two in the order asked.
ZORSYSTEMUTILS_TESTS_EXPORT void zorLowerWindow(QWindow *window);
ZORSYSTEMUTILS_TESTS_EXPORT void zorLowerWindowId(quint64 window);
// Asks the window manager to add or drop the above state of a window it
// manages, ours or drawn by another toolkit in the program.
ZORSYSTEMUTILS_TESTS_EXPORT void zorAskAboveState(quint64 window, bool above);
// The windows of this program the window manager manages that no Qt window
// of it has: those another toolkit in the process maps (the GTK file, colour
// and font dialogs of Qt's GTK platform theme, on its own X connection).
ZORSYSTEMUTILS_TESTS_EXPORT QList<quint64> zorOtherToolkitWindows();
// Calls `changed`, queued, each time the window manager names another active
// window (_NET_ACTIVE_WINDOW on the root), for as long as `context` lives.
ZORSYSTEMUTILS_TESTS_EXPORT void zorOnActiveWindowChange(QObject *context, std::function<void()> changed);
// A window's title (_NET_WM_NAME), empty when it has none.
ZORSYSTEMUTILS_TESTS_EXPORT QString zorWindowTitle(quint64 window);

// Keeps our leveled windows stacked by level when the window manager
// restacks them. How many times it restacked, for tests.
ZORSYSTEMUTILS_TESTS_EXPORT int zorLevelRestackCount();

// The active window when it belongs to another program and fills its screen
// (_NET_WM_STATE_FULLSCREEN); 0 otherwise.
ZORSYSTEMUTILS_TESTS_EXPORT quint64 zorForeignFullScreenWindow();
