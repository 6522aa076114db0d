#pragma once

#include "zorsystemutils_export.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

// One capturable on-screen window. Layers follow the macOS numbers the rest
// of the program expects: 0 ordinary, 3 kept above, 20 panels and docks,
// 23 notifications, a large negative number for the desktop.
struct ZORSYSTEMUTILS_EXPORT WinRect
{
    int layer = 0;
    int pid = 0;
    QString title;
    QString ownerName;
    QRect rect; // device pixels of the root, as the server has them

    bool operator==(const WinRect &other) const
    {
        return layer == other.layer && pid == other.pid && title == other.title && ownerName == other.ownerName
               && rect == other.rect;
    }
};
Q_DECLARE_METATYPE(WinRect)

namespace ZorWindowLayer {
constexpr int Desktop = -2147483628;
constexpr int Normal = 0;
constexpr int Above = 3;
constexpr int Dock = 20;
constexpr int Notification = 23;
} // namespace ZorWindowLayer

// The capturable on-screen windows front to back, without the windows of the
// given native handles (QWidget::winId()). Rebuilt at most every 200 ms for
// the same exclusions; safe from any thread; callers get their own copy
// (QList::isSharedWith tells whether two answers came from one build).
ZORSYSTEMUTILS_EXPORT QList<WinRect> GrapScreenWindows(QVector<quint64> excludedViews);
// The frame of the window under a logical point, and of the active window
// (the program's own window by its frame): the server's device pixels, or
// logical ones (whole logical pixels, so a device edge no ratio divides is
// rounded).
ZORSYSTEMUTILS_EXPORT QRect getWindowDeviceRectUnderPoint(const QPoint &globalPos);
ZORSYSTEMUTILS_EXPORT QRect getWindowRectUnderPoint(const QPoint &globalPos);
ZORSYSTEMUTILS_EXPORT QRect getActiveWindowDeviceRect();
ZORSYSTEMUTILS_EXPORT QRect getActiveWindowRect();
// The colour the screen shows at a device pixel of the root
// (zorDevicePointerNow's coordinates: every pixel of every monitor at any
// ratio, odd ones too); invalid when refused or on no screen.
ZORSYSTEMUTILS_EXPORT QColor GetScreenDevicePixelColor(const QPoint &device);
// The processes that own a managed window (_NET_CLIENT_LIST, so minimized
// windows count too); empty without an EWMH window manager.
ZORSYSTEMUTILS_EXPORT QSet<qint64> GetWindowedProcessIds();
ZORSYSTEMUTILS_EXPORT bool HasFullScreenWindowOnScreen(const QRect &screenRect, QVector<quint64> ignoredWindowNumbers);
// Invariant: the program's own windows are never in its pictures. A window
// that stands over the desk while a picture is taken is marked here and left
// out (the magnifier, the desk bar's ball and its menus, the pop-ups and
// float panels they open); a window kept mapped only to listen shows no
// pixel at all (SetWindowShowsNothing, zorinputshape.h: the session
// listener's one-pixel window at the desk's far corner).
//
// Marks the widget's window so that Zorbel's own grabs and window lists leave
// it out (X11 has no system-wide capture exclusion): the window list of the
// server's stack (GrapScreenWindows) and the capture's list of the program's
// own windows both skip it, so a marked window (the magnifier) is never
// proposed to snap to.
ZORSYSTEMUTILS_EXPORT void SetWindowNotRecord(QWidget *widget, bool notRecord);
ZORSYSTEMUTILS_EXPORT bool GetWindowIsNotRecord(quint64 handle);
// The same told by the widget's window itself, without asking the server.
ZORSYSTEMUTILS_EXPORT bool IsWindowNotRecord(const QWidget *widget);
ZORSYSTEMUTILS_EXPORT void WindowUtilsInit();
ZORSYSTEMUTILS_EXPORT bool HasHDRMonitor();

// Records titled "Dock" or "Notification Center" go last, keeping their order.
ZORSYSTEMUTILS_TESTS_EXPORT void zorMoveSystemWindowsLast(QList<WinRect> &windows);
// Milliseconds since the epoch for the list cache; tests pass their own.
ZORSYSTEMUTILS_TESTS_EXPORT void zorSetWindowListClock(std::function<qint64()> clock);
