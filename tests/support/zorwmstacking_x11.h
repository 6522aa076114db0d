#pragma once

// The window manager's view of the running program's windows: the clients
// bottom to top as _NET_CLIENT_LIST_STACKING lists them, and the active one.

#include "zorcapturedesktop_x11.h"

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

} // namespace ZorWmStacking
