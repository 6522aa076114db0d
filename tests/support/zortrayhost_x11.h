#pragma once

// The tray host of x11 tests that run the built program (trayer at the top
// right): whether it owns the tray selection, and where the program's yellow
// icon shows in its strip. Tests that include this link xcb.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>

inline bool zorTrayHasOwner()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    bool owned = false;
    if (atom) {
        xcb_get_selection_owner_reply_t *owner
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        free(owner);
        free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}

// The tray host's strip at the top right, where the icon embeds.
inline QRect zorTrayStrip()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QRect(screen.right() - 400, 0, 400, 64);
}

// The icon's yellow centre inside `area`, or (-1, -1).
inline QPoint zorFindTrayIcon(const QRect &area = zorTrayStrip())
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 220 && pixel.green() > 180 && pixel.green() < 235 && pixel.blue() < 120)
                return area.topLeft() + QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}
