#pragma once

// Synthetic desktop input through XTest, from a connection of the test's own
// (another client, as far as the code under test can tell).

#include "zorxcb_x11.h"
#include "zorxinput_x11.h"

#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <QPoint>

#include <cstdlib>

class XTestDesktop
{
public:
    XTestDesktop() : m_syms(xcb_key_symbols_alloc(m_conn.get())) {}
    ~XTestDesktop() { xcb_key_symbols_free(m_syms); }
    XTestDesktop(const XTestDesktop &) = delete;
    XTestDesktop &operator=(const XTestDesktop &) = delete;

    bool isValid() const { return m_conn.isValid() && zorHasXTest(m_conn.get()); }
    void key(xcb_keysym_t keysym, bool down)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_syms, keysym);
        if (codes)
            zorFakeKey(m_conn.get(), codes[0], down);
        std::free(codes);
        xcb_flush(m_conn.get());
    }
    void control(bool down) { key(XK_Control_L, down); }
    void move(QPoint pos)
    {
        zorFakeMotion(m_conn.get(), m_conn.root(), pos);
        xcb_flush(m_conn.get());
    }
    void button(bool down, int number = 1)
    {
        zorFakeButton(m_conn.get(), number, down);
        xcb_flush(m_conn.get());
    }
    QPoint pointer()
    {
        ZorXcbReply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(m_conn.get(), xcb_query_pointer(m_conn.get(), m_conn.root()), nullptr));
        return reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    }
    xcb_connection_t *connection() { return m_conn.get(); }
    xcb_window_t root() const { return m_conn.root(); }

private:
    ZorXcbConnection m_conn;
    xcb_key_symbols_t *m_syms;
};
