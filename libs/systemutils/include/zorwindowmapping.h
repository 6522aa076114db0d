#pragma once

// Where Qt's view of the program's windows and the X server's part: a hide
// asks for the unmap, the server carries it out later; a window's place is
// known to Qt only as the window manager reports it.

#include "zorsystemutils_export.h"

#include <QList>
#include <QTimer>

#include <memory>

class QWidget;

// Waits, at most timeoutMs, until none of the widgets' windows is viewable
// on the server, nor the window manager's frame around one, and the window
// manager has let each managed one go (it is the root's child again, so a
// show that follows reaches the window manager and maps it); true then.
// Widgets without a window count as unmapped; true without an X display.
ZORSYSTEMUTILS_EXPORT bool WaitUntilUnmapped(const QList<QWidget *> &widgets, int timeoutMs);

// Under a compositor an unmapped window leaves the screen only when the
// compositor paints its place again, a frame or more after the unmap: until
// then a grab of the screen still shows the window, or the black of its
// frame. A watch started before the windows are hidden follows, in the
// server's order, the unmap of each one's top-level window (its frame once
// managed) and the painting of the screen after it.
//
// Contract: when waitUntilOffScreen() returns true, none of the widgets it
// was given is viewable, and under a compositor the screen was painted over
// the whole place of each watched window (on the root) since that window's
// top-level was unmapped: a grab of the screen asked for after it holds what
// lies below, not the window. Without a compositor the unmap alone is waited
// for (WaitUntilUnmapped). A watch ends with the wait, with the next watch,
// or by itself two seconds after it began. GUI thread; no-op without X.
// Callers: the desk bar, before the grab of a capture with interface, of a
// capture without interface, and of a long screenshot's or a recording's
// first frame; an open capture's own windows, before its refresh grabs the
// screen again.
class ZORSYSTEMUTILS_EXPORT ZorLeavingWindows
{
public:
    ZorLeavingWindows();
    ~ZorLeavingWindows();
    ZorLeavingWindows(const ZorLeavingWindows &) = delete;
    ZorLeavingWindows &operator=(const ZorLeavingWindows &) = delete;

    // Before `widgets` are hidden: watches those viewable now.
    void watch(const QList<QWidget *> &widgets);
    // After they were hidden: waits, at most timeoutMs, as the contract says.
    bool waitUntilOffScreen(const QList<QWidget *> &widgets, int timeoutMs);

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
    QTimer m_expiry;
};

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
