#pragma once

// Synthetic input and EWMH requests shared by the X11 back ends. Internal:
// never included by a public header.

#include "zorxcbcommon_export.h"

#include <xcb/xcb.h>

#include <QPoint>
#include <QVector>

#include <array>
#include <optional>

// XTest: each call queues one fake event; `delayMs` makes the server wait
// that long before it processes the event, so callers never sleep.
ZORXCBCOMMON_EXPORT void zorFakeMotion(xcb_connection_t *c, xcb_window_t root, const QPoint &pos, uint32_t delayMs = 0);
ZORXCBCOMMON_EXPORT void zorFakeButton(xcb_connection_t *c, uint8_t button, bool press, uint32_t delayMs = 0);
ZORXCBCOMMON_EXPORT void zorFakeKey(xcb_connection_t *c, uint8_t keycode, bool press, uint32_t delayMs = 0);
ZORXCBCOMMON_EXPORT bool zorHasXTest(xcb_connection_t *c);
// A connection for the GUI thread's synthetic input, opened on first use;
// null when the display has no XTest.
class ZorXcbConnection;
ZORXCBCOMMON_EXPORT ZorXcbConnection *zorInputConnection();

// Sends an EWMH client message about `window` to the root window, the way
// pagers and tools ask the window manager for a change.
ZORXCBCOMMON_EXPORT
void zorSendRootMessage(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                        const std::array<uint32_t, 5> &data);

// The readers below take the property's atom when the caller has it interned
// already (callers that poll); without it they intern it, one round trip more.

// _NET_ACTIVE_WINDOW of the root window; nothing when the property is missing.
ZORXCBCOMMON_EXPORT
std::optional<xcb_window_t> zorActiveWindow(xcb_connection_t *c, xcb_window_t root,
                                            xcb_atom_t activeAtom = XCB_ATOM_NONE);

// _NET_CLIENT_LIST_STACKING, bottom first; empty when missing.
ZORXCBCOMMON_EXPORT
QVector<xcb_window_t> zorClientStacking(xcb_connection_t *c, xcb_window_t root,
                                        xcb_atom_t stackingAtom = XCB_ATOM_NONE);

// The process that owns `window`: _NET_WM_PID, else the X-Resource
// extension's local client pid. 0 when neither knows.
ZORXCBCOMMON_EXPORT qint64 zorWindowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t pidAtom = XCB_ATOM_NONE);
