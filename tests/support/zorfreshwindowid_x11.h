#pragma once

// Identifiers for the windows tests make on connections of their own, that
// no earlier window of the X session had.
//
// The server hands a new connection the identifier range of one that has
// gone, and the library counts up from the bottom of it, so a new
// connection's first windows get the identifiers of the gone one's. A window
// manager behind with its events still holds the gone window by that
// identifier and takes the new one for it: it keeps a managed window in the
// old frame, at the old place and size, and moves, resizes and unmaps an
// override-redirect one.
//
// Invariant: zorFreshWindowId(c) is an identifier in c's range that no call
// in this process gave before, on any connection, and that no client counting
// up from the bottom of its range (libxcb and Xlib, so Qt and every program)
// had: they count down from the top of the range, one count over all the
// process's connections. Only another process making its windows by this
// count in the same X session could have had it (each run of an x11 test has
// a session of its own). When the count reaches the lower half of the range,
// the library's own identifier is given.
//
// Callers: ZorForeignWindows (zorforeignwindows_x11.h), PatternWindow
// (zorcapturedesktop_x11.h), test_capture_x11, test_capture_history_x11,
// test_zorwindowlist, test_zorwindowmapping_x11; tests/harness/test_zorforeignwindows_x11.cpp
// tests it.

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>

inline xcb_window_t zorFreshWindowId(xcb_connection_t *c)
{
    static std::atomic<uint32_t> given{0};
    const xcb_setup_t *setup = xcb_connection_has_error(c) ? nullptr : xcb_get_setup(c);
    if (!setup)
        return xcb_generate_id(c);
    const uint32_t mask = setup->resource_id_mask;
    // The range's lowest bit: identifiers of a client differ by multiples of it.
    const uint32_t step = mask & (~mask + 1);
    const uint32_t n = given.fetch_add(1);
    if (step == 0 || uint64_t(n) * step >= mask / 2)
        return xcb_generate_id(c);
    return setup->resource_id_base | (mask - n * step);
}
