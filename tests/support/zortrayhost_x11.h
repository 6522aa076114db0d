#pragma once

// The tray host of x11 tests that run the built program (trayer at the top
// right): starting it, whether it owns the tray selection, where the
// program's yellow icon shows in its strip, where its menu's Exit is, and
// the program's visible windows (read with xdotool). Tests that include this link xcb.

#include "zortesttime.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>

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

// Starts trayer docked at the top right; false when it is not installed.
inline bool zorStartTrayHost(QProcess &trayer)
{
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
    return trayer.waitForStarted(zorTestCeiling(5000));
}

inline QString zorXdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(zorTestCeiling(5000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A strip across the tray menu's "Exit", its last entry, 14 px above the
// menu's bottom: it lights once the entry is the menu's current one.
inline QRect zorTrayMenuExitRow(const QRect &menu)
{
    return QRect(menu.left(), menu.bottom() - 18, menu.width(), 9);
}

// The visible windows of a process larger than 8 px by id, with their geometry.
inline QMap<QString, QRect> zorVisibleWindows(qint64 pid)
{
    QMap<QString, QRect> windows;
    const QStringList ids = zorXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QMap<QString, int> values;
        const QStringList lines
            = zorXdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const int equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        const QRect rect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                         values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
        if (rect.width() > 8 && rect.height() > 8)
            windows.insert(id, rect);
    }
    return windows;
}
