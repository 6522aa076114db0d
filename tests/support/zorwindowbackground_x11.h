#pragma once

// A picture as a window's background, which the X server paints itself
// whenever the window is exposed: nothing of the test has to answer the
// server for the picture to show, and on the root it is the desktop's own
// background, with no window of the test in the way.
//
// Callers: PatternWindow::show of zorcapturedesktop_x11.h (the desktop the
// capture tests look at), test_zordevicepointer_x11 (the root's background)
// and test_pinplace_e2e_x11 (the window a pin is snapped from).

#include <QImage>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Shows the picture's top-left at the window's; returns whether the server
// took it (a 24-bit screen only).
inline bool zorSetWindowBackground(xcb_connection_t *c, xcb_window_t window, const QImage &picture)
{
    if (xcb_connection_has_error(c) || picture.isNull())
        return false;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24)
        return false;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, uint16_t(rgb.width()), uint16_t(rgb.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Bands of about 128 KiB, well under a request's size without
    // BIG-REQUESTS (256 KiB).
    const int band = qMax(1, (32 * 1024) / rgb.width());
    for (int top = 0; top < rgb.height(); top += band) {
        const int rows = qMin(band, rgb.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(rgb.width()), uint16_t(rows), 0,
                      int16_t(top), 0, 24, uint32_t(rgb.bytesPerLine() * rows), rgb.constScanLine(top));
    }
    const xcb_void_cookie_t set = xcb_change_window_attributes_checked(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 1, window, 0, 0, 0, 0);
    // The window holds the pixmap from here on.
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(c, set), &std::free);
    return !error;
}
