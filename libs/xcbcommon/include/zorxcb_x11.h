#pragma once

// Small XCB helpers shared by the X11 back ends of the platform libraries
// (screens, windows, input). Internal: never included by a public header.
//
// Rules kept here: every reply has an owner that frees it, every request that
// can fail is checked, and code that reads events opens its own connection.

#include "zorxcbcommon_export.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

struct ZorXcbFree
{
    void operator()(void *p) const { std::free(p); }
};

// Owner of a malloc'd XCB reply or error.
template <class T>
using ZorXcbReply = std::unique_ptr<T, ZorXcbFree>;

// A connection of our own to the X server named by $DISPLAY (or `display`).
// xcb_connect never returns null, so validity is a separate question.
class ZORXCBCOMMON_EXPORT ZorXcbConnection
{
public:
    explicit ZorXcbConnection(const char *display = nullptr);
    ~ZorXcbConnection();
    ZorXcbConnection(const ZorXcbConnection &) = delete;
    ZorXcbConnection &operator=(const ZorXcbConnection &) = delete;

    bool isValid() const { return m_connection && !xcb_connection_has_error(m_connection); }
    xcb_connection_t *get() const { return m_connection; }
    xcb_screen_t *screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_WINDOW_NONE); }
    // The root window's size as the server has it now (one round trip); an
    // empty size when the server does not answer. screen()'s sizes are the
    // connection's setup, fixed when it was made: RandR changes the root
    // after that (a monitor plugged in, moved or turned off).
    QSize rootSizeNow() const;

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};

// Interns several atoms in one round trip: all requests first, then the replies.
ZORXCBCOMMON_EXPORT
std::vector<xcb_atom_t> zorInternAtoms(xcb_connection_t *c, const std::vector<const char *> &names,
                                       bool onlyIfExists = false);
ZORXCBCOMMON_EXPORT xcb_atom_t zorInternAtom(xcb_connection_t *c, const char *name, bool onlyIfExists = false);

// The raw value of a window property, or nothing when the window or the
// property is gone. `maxLongs` caps the read (in 32-bit units).
struct ZorXcbProperty
{
    xcb_atom_t type = XCB_ATOM_NONE;
    int format = 0;
    QByteArray data;
};
ZORXCBCOMMON_EXPORT
std::optional<ZorXcbProperty> zorGetProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type = XCB_ATOM_ANY, uint32_t maxLongs = 1u << 20);

// The same read split in two for batches: send every request first, then take
// the replies in turn, so many windows cost one round trip.
ZORXCBCOMMON_EXPORT
xcb_get_property_cookie_t zorRequestProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type = XCB_ATOM_ANY, uint32_t maxLongs = 1u << 20);
ZORXCBCOMMON_EXPORT std::optional<ZorXcbProperty> zorTakeProperty(xcb_connection_t *c, xcb_get_property_cookie_t cookie);
// A property's value as 32-bit numbers (empty unless its format is 32), or as
// UTF-8 text without trailing NULs (empty unless its format is 8).
ZORXCBCOMMON_EXPORT QVector<uint32_t> zorCardinalsOf(const std::optional<ZorXcbProperty> &prop);
ZORXCBCOMMON_EXPORT QString zorUtf8StringOf(const std::optional<ZorXcbProperty> &prop);

// Convenience readers over zorGetProperty.
ZORXCBCOMMON_EXPORT
QVector<uint32_t> zorGetCardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type = XCB_ATOM_CARDINAL);
ZORXCBCOMMON_EXPORT QString zorGetUtf8String(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property);

// Runs a checked void request's cookie: true when the server reported no error.
ZORXCBCOMMON_EXPORT bool zorXcbCheck(xcb_connection_t *c, xcb_void_cookie_t cookie);
