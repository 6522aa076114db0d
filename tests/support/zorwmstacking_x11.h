#pragma once

// The window manager's view of the running program's windows: the clients
// bottom to top as _NET_CLIENT_LIST_STACKING lists them, the active one, and
// the X server's: the window that gets the keyboard.

#include "zorcapturedesktop_x11.h"

#include <QRect>
#include <QString>
#include <QVector>

#include <xcb/xcb.h>

#include <cstring>

namespace ZorWmStacking {

inline QVector<quint32> rootWindows(xcb_connection_t *connection, const char *name)
{
    using ZorCaptureDesktop::Reply;
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    QVector<quint32> windows;
    if (!atom)
        return windows;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return windows;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        windows.append(data[i]);
    return windows;
}

// Bottom first.
inline QVector<quint32> stacking(xcb_connection_t *connection)
{
    return rootWindows(connection, "_NET_CLIENT_LIST_STACKING");
}

inline quint32 activeWindow(xcb_connection_t *connection)
{
    const QVector<quint32> active = rootWindows(connection, "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

// Where `window` (an id as xdotool prints it) stands in the stacking, -1
// when it is not listed.
inline int stackIndex(xcb_connection_t *connection, const QString &window)
{
    return int(stacking(connection).indexOf(window.toUInt()));
}

// The visible windows whose name matches `pattern` (a regular expression).
inline QStringList visibleWindows(const QByteArray &display, const QString &pattern)
{
    return QString::fromLatin1(ZorCaptureDesktop::run(display, QStringLiteral("xdotool"),
                                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), pattern}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The window the X server sends the keyboard's keys to now. A key goes to
// the window that has the focus when it is sent: one sent before the window
// manager hands a new window the focus reaches the window that had it, so a
// test sends a window its keys once this is that window.
// Contract: id is the focus window, 0 when the focus is on none, the
// pointer's root or the root; pid is its _NET_WM_PID (0 when it names
// none); geometry is its place on the root. Callers: waitForKeyboardAt below;
// tests/harness/test_zorkeyboardwindow_x11.cpp tests both.
struct KeyboardWindow
{
    quint32 id = 0;
    quint32 pid = 0;
    QRect geometry;

    QString text() const
    {
        return QStringLiteral("window %1 of pid %2 at %3,%4 %5x%6")
            .arg(id).arg(pid).arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
    }
};

inline KeyboardWindow keyboardWindow(xcb_connection_t *connection)
{
    using ZorCaptureDesktop::Reply;
    KeyboardWindow seen;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return seen;
    const xcb_window_t window = focus->focus;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (window == root)
        return seen;
    seen.id = window;
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
                                         &std::free);
    Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr),
        &std::free);
    if (size && place)
        seen.geometry = QRect(place->dst_x, place->dst_y, size->width, size->height);
    static const char name[] = "_NET_WM_PID";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    if (!atom)
        return seen;
    Reply<xcb_get_property_reply_t> pid(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
        seen.pid = *static_cast<const quint32 *>(xcb_get_property_value(pid.get()));
    return seen;
}

// Waits until a window of process `pid` whose place holds `area` has the
// keyboard: keys sent then reach it. True as soon as it has; false at the
// ceiling (on the test time scale), with `report` (when given) naming the
// ceiling and where the keyboard was. Callers: the recording tests' keys to
// the playback window and to the recording frame.
inline bool waitForKeyboardAt(const QByteArray &display, qint64 pid, const QRect &area, QString *report = nullptr,
                              int ceilingMs = 15000)
{
    const ZorCaptureDesktop::PatternWindow screen(display);
    KeyboardWindow seen;
    const bool reached = ZorCaptureDesktop::waitFor(
        [&] {
            seen = keyboardWindow(screen.connection());
            return seen.pid == pid && seen.geometry.contains(area);
        },
        ceilingMs);
    if (!reached && report)
        *report = QStringLiteral("after %1 the keyboard was not at a window of pid %2 holding %3,%4 %5x%6 but at %7")
                      .arg(zorTestCeilingText(ceilingMs))
                      .arg(pid)
                      .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
                      .arg(seen.text());
    return reached;
}

// Asks the window manager to close `window` as a pager does
// (_NET_CLOSE_WINDOW): the window gets the close request its title bar's
// button sends. For clean-ups that must not depend on where keys go.
inline void askWindowManagerToClose(xcb_connection_t *connection, quint32 window)
{
    using ZorCaptureDesktop::Reply;
    static const char name[] = "_NET_CLOSE_WINDOW";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    if (!atom)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom->atom;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2; // a pager's request
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

} // namespace ZorWmStacking
