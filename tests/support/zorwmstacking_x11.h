#pragma once

// The window manager's view of the running program's windows: the clients
// bottom to top as _NET_CLIENT_LIST_STACKING lists them, the active one, and
// the X server's: the window that gets the keyboard; and the search of the
// viewable windows by name or process, which windows coming and going
// meanwhile do not break.

#include "zorcapturedesktop_x11.h"

#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <xcb/xcb.h>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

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

// The viewable windows of the whole tree that `matches` takes, by id, in
// the order xdotool's search lists them: each window's children bottom to
// top, then the children's own, child by child. `matches` gets a window's
// WM_NAME (as xdotool reads it: not _NET_WM_NAME) and _NET_WM_PID (0 when
// none).
// A window that goes while it is read is no match, and no window below it
// is: the search reads the windows that stay, however many others come and
// go meanwhile (xdotool's own search ends on the first such window and
// lists none). Callers: viewableWindowsNamed and visibleWindowsOf below;
// tests/harness/test_zorwindowsearch_x11.cpp tests them.
template <typename Matches>
QStringList searchViewable(xcb_connection_t *connection, Matches matches)
{
    using ZorCaptureDesktop::Reply;
    const auto intern = [connection](const char *name) {
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t utf8 = intern("UTF8_STRING");
    const xcb_atom_t pidAtom = intern("_NET_WM_PID");
    // A reply, or null when the window went: its error is dropped.
    const auto take = [](auto *reply, xcb_generic_error_t *error) {
        std::free(error);
        return Reply<std::remove_pointer_t<decltype(reply)>>(reply, &std::free);
    };
    const auto text = [&](xcb_get_property_reply_t *property) {
        if (!property || property->format != 8)
            return QString();
        const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(property)),
                               xcb_get_property_value_length(property));
        return property->type == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    };
    QStringList found;
    std::function<void(xcb_window_t)> walk = [&](xcb_window_t parent) {
        xcb_generic_error_t *error = nullptr;
        const auto tree = take(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), &error), error);
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        // Every question of a level asked before its first answer is read.
        struct Asked
        {
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t name, pid;
        };
        std::vector<Asked> asked;
        asked.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            asked.push_back({xcb_get_window_attributes(connection, children[i]),
                             xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                              0, 1024),
                             xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1)});
        for (int i = 0; i < count; ++i) {
            const auto attributes =
                take(xcb_get_window_attributes_reply(connection, asked[size_t(i)].attributes, &error), error);
            const auto name = take(xcb_get_property_reply(connection, asked[size_t(i)].name, &error), error);
            const auto pid = take(xcb_get_property_reply(connection, asked[size_t(i)].pid, &error), error);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const QString title = text(name.get());
            const quint32 pidValue = pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4
                                         ? *static_cast<const quint32 *>(xcb_get_property_value(pid.get()))
                                         : 0;
            if (matches(title, pidValue))
                found << QString::number(children[i]);
        }
        for (int i = 0; i < count; ++i)
            walk(children[i]);
    };
    walk(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    return found;
}

// As searchViewable, on a connection of its own to `display`.
template <typename Matches>
QStringList searchViewable(const QByteArray &display, Matches matches)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return QStringList();
    return searchViewable(connection.get(), matches);
}

// The visible windows whose name matches `pattern` (a regular expression),
// by xdotool's search, which lists none when any window goes while it reads:
// right for a wait that asks again; a check read once uses
// viewableWindowsNamed.
inline QStringList visibleWindows(const QByteArray &display, const QString &pattern)
{
    return QString::fromLatin1(ZorCaptureDesktop::run(display, QStringLiteral("xdotool"),
                                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), pattern}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The visible windows whose WM_NAME matches `pattern` (a regular
// expression, whatever the case, as xdotool's `search --onlyvisible --name`
// takes it), however many other windows come and go meanwhile.
inline QStringList viewableWindowsNamed(const QByteArray &display, const QString &pattern)
{
    const QRegularExpression name(pattern, QRegularExpression::CaseInsensitiveOption);
    return searchViewable(display, [&](const QString &title, quint32) { return name.match(title).hasMatch(); });
}

// The visible windows of process `pid` (its windows' _NET_WM_PID), as
// xdotool's `search --onlyvisible --pid` lists them, however many other
// windows come and go meanwhile.
inline QStringList visibleWindowsOf(const QByteArray &display, qint64 pid)
{
    return searchViewable(display, [pid](const QString &, quint32 windowPid) { return windowPid != 0 && windowPid == pid; });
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
