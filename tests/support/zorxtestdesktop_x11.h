#pragma once

// Synthetic pointer and keyboard input through XTest on a connection of the
// test's own, for x11 tests that drive windows the way a user would.

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <xcb/xcb_keysyms.h>

#include <QPoint>
#include <QRect>

#include <cstdlib>

class ZorXTestDesktop
{
public:
    ZorXTestDesktop()
        : m_syms(xcb_key_symbols_alloc(m_conn.get()))
    {
    }
    ~ZorXTestDesktop() { xcb_key_symbols_free(m_syms); }
    ZorXTestDesktop(const ZorXTestDesktop &) = delete;
    ZorXTestDesktop &operator=(const ZorXTestDesktop &) = delete;

    bool isValid() const { return m_conn.isValid() && zorHasXTest(m_conn.get()); }
    xcb_connection_t *connection() const { return m_conn.get(); }

    void move(QPoint pos)
    {
        zorFakeMotion(m_conn.get(), m_conn.root(), pos);
        xcb_flush(m_conn.get());
    }
    void button(bool down)
    {
        zorFakeButton(m_conn.get(), 1, down);
        xcb_flush(m_conn.get());
    }
    // A press and release of the key with this keysym.
    void tap(uint32_t keysym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_syms, keysym);
        const uint8_t code = codes ? codes[0] : 0;
        std::free(codes);
        if (!code)
            return;
        zorFakeKey(m_conn.get(), code, true);
        zorFakeKey(m_conn.get(), code, false);
        xcb_flush(m_conn.get());
    }
    // The window's rectangle on the root, as the server has it.
    QRect rootGeometry(xcb_window_t window) const
    {
        xcb_connection_t *c = m_conn.get();
        const auto geometryCookie = xcb_get_geometry(c, window);
        const auto translateCookie = xcb_translate_coordinates(c, window, m_conn.root(), 0, 0);
        ZorXcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
        ZorXcbReply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, translateCookie, nullptr));
        if (!geometry || !origin)
            return QRect();
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

private:
    ZorXcbConnection m_conn;
    xcb_key_symbols_t *m_syms;
};
