#pragma once

// Plain X11 client windows of "other applications", made on a connection of
// the test's own: each with a title, a WM_CLASS, a _NET_WM_PID and a
// position the window manager is told to keep (USPosition). For x11 tests
// and benchmarks that need many managed windows without starting programs.
// Their identifiers are fresh (zorfreshwindowid_x11.h): a window manager
// behind with its events never takes one for an earlier client's window.

#include "zorfreshwindowid_x11.h"
#include "zorxcb_x11.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVector>

#include <algorithm>

struct ZorForeignWindowSpec
{
    QString title;
    QByteArray className;
    uint32_t pid = 0;
    QRect geometry; // of the client area; the frame's top-left lands on its top-left
    bool above = false;
    QByteArray windowType; // an atom such as "_NET_WM_WINDOW_TYPE_DOCK"; none when empty
};

class ZorForeignWindows
{
public:
    explicit ZorForeignWindows(const QVector<ZorForeignWindowSpec> &specs)
    {
        xcb_connection_t *c = m_conn.get();
        if (!m_conn.isValid())
            return;
        m_atoms = zorInternAtoms(c, {"_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "_NET_WM_STATE",
                                     "_NET_WM_STATE_ABOVE", "_NET_CLIENT_LIST_STACKING", "_NET_WM_WINDOW_TYPE"});
        for (const ZorForeignWindowSpec &spec : specs) {
            const xcb_window_t window = zorFreshWindowId(c);
            const QRect g = spec.geometry;
            const uint32_t background = 0x3070b0;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_conn.root(), int16_t(g.x()), int16_t(g.y()),
                              uint16_t(g.width()), uint16_t(g.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
            const QByteArray title = spec.title.toUtf8();
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, m_atoms[0], m_atoms[1], 8, uint32_t(title.size()),
                                title.constData());
            const QByteArray wmClass = spec.className.toLower() + '\0' + spec.className + '\0';
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                uint32_t(wmClass.size()), wmClass.constData());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, m_atoms[2], XCB_ATOM_CARDINAL, 32, 1, &spec.pid);
            if (spec.above)
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, m_atoms[3], XCB_ATOM_ATOM, 32, 1, &m_atoms[4]);
            if (!spec.windowType.isEmpty()) {
                const xcb_atom_t type = zorInternAtom(c, spec.windowType.constData());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, m_atoms[6], XCB_ATOM_ATOM, 32, 1, &type);
            }
            // WM_NORMAL_HINTS: user-specified position and size, north-west gravity.
            uint32_t hints[18] = {};
            hints[0] = 1 | 2 | 512; // USPosition, USSize, PWinGravity
            hints[1] = uint32_t(g.x());
            hints[2] = uint32_t(g.y());
            hints[3] = uint32_t(g.width());
            hints[4] = uint32_t(g.height());
            hints[17] = XCB_GRAVITY_NORTH_WEST;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                                18, hints);
            xcb_map_window(c, window);
            m_windows << window;
        }
        xcb_flush(c);
    }
    ~ZorForeignWindows()
    {
        for (xcb_window_t window : m_windows)
            xcb_destroy_window(m_conn.get(), window);
        xcb_flush(m_conn.get());
    }
    ZorForeignWindows(const ZorForeignWindows &) = delete;
    ZorForeignWindows &operator=(const ZorForeignWindows &) = delete;

    bool isValid() const { return m_conn.isValid() && !m_windows.isEmpty(); }
    const QVector<xcb_window_t> &windows() const { return m_windows; }

    // Whether the window manager lists every window as a client by now.
    bool allManaged() const
    {
        if (!isValid())
            return false;
        const QVector<uint32_t> stacking =
            zorGetCardinals(m_conn.get(), m_conn.root(), m_atoms[5], XCB_ATOM_WINDOW);
        return std::all_of(m_windows.begin(), m_windows.end(),
                           [&](xcb_window_t w) { return stacking.contains(w); });
    }

    // The rectangle of the frame the window manager put around `window` on
    // the root (the window itself when it has no frame), read from the window
    // tree rather than from any hint.
    QRect frameOf(xcb_window_t window) const
    {
        xcb_connection_t *c = m_conn.get();
        xcb_window_t top = window;
        for (int depth = 0; depth < 16; ++depth) {
            ZorXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
            if (!tree || tree->parent == m_conn.root() || tree->parent == XCB_WINDOW_NONE)
                break;
            top = tree->parent;
        }
        ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
        if (!geometry)
            return QRect();
        const int border = geometry->border_width;
        return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }

private:
    ZorXcbConnection m_conn;
    std::vector<xcb_atom_t> m_atoms;
    QVector<xcb_window_t> m_windows;
};
