#pragma once

#include "zorscreenmanager_export.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Where the program's windows go: the capture's screen list, in which each
// RandR monitor is a screen of its own and which follows monitor changes.
// Qt 5 lists a display split with --setmonitor as one screen, so a window
// placed by Qt's screens lands across the seam. Global logical coordinates.
// Before the screen manager is set up (tests of a single window), Qt's
// screens stand in.
//
// Invariant: `available` holds only whole logical pixels whose device
// pixels lie inside the monitor's available device area (the work area),
// rounded inwards, so a window Qt places inside it (corner and size each
// rounded to device pixels) is inside the monitor at every pixel ratio; at
// ratio 1 it is the work area itself. `geometry` is the monitor's logical
// geometry as Qt rounds it. Every window of the program sizes and places
// itself on `available` (directly or through centredTopLeft, keptOnMonitor,
// topLeftAt, centreOnPointerMonitor and ZorWidget::LimitSizeToArea /
// BoundTopLeftToArea): the dialogs (save, recognition, translation, table,
// formula, image editor, settings, update, account, permission, buttons
// and desk bar editors, countdown, message boxes), the pins, every menu
// (through the application style, ZorProxyStyle), the long shot and
// recording windows, the desk bar, pop-ups, float panels and tool tips.
struct ZORSCREENMANAGER_EXPORT ZorMonitor
{
    QString name;
    QRect geometry;
    QRect available;

    bool isNull() const { return geometry.isEmpty(); }
};

// Where a window stands, kept across starts under any pixel ratio: the
// monitor holding most of it and its top-left corner as a share of the room
// the monitor's available area leaves the window (0 at the left or top
// edge, 1 at the right or bottom one). The same place on the same monitor
// stays on it whatever size in logical pixels the monitor has next time.
// Text form "NAME;X;Y" with the shares as decimals. Callers: the desk
// ball's and the desk toolbar's stored positions.
struct ZORSCREENMANAGER_EXPORT ZorMonitorPlace
{
    QString monitor;
    QPointF share;

    bool isNull() const { return monitor.isEmpty(); }
    QString toText() const;
    // Null for text of another form or shares outside 0..1.
    static ZorMonitorPlace fromText(const QString &text);
};

namespace ZorMonitors {

ZORSCREENMANAGER_EXPORT QList<ZorMonitor> all();
// The monitor holding the point, else the nearest one; null without any.
ZORSCREENMANAGER_EXPORT ZorMonitor at(const QPoint &point);
ZORSCREENMANAGER_EXPORT ZorMonitor underPointer();
// The one sharing the most area with the rectangle (a window across a seam
// goes by where most of it is), else the one nearest its centre.
ZORSCREENMANAGER_EXPORT ZorMonitor holdingMost(const QRect &rect);
ZORSCREENMANAGER_EXPORT ZorMonitor primary();
// Null when no monitor has that name.
ZORSCREENMANAGER_EXPORT ZorMonitor named(const QString &name);

// The top-left corner that centres `size` in `area`, kept inside it where
// it fits (its top-left corner kept when it does not).
ZORSCREENMANAGER_EXPORT QPoint centredTopLeft(const QSize &size, const QRect &area);
// The place of a window's global logical rectangle; null without monitors.
ZORSCREENMANAGER_EXPORT ZorMonitorPlace placeOf(const QRect &window);
// The top-left corner that puts a window of `size` at the place, wholly on
// the monitor's available area where it fits. False when no monitor has the
// place's name.
ZORSCREENMANAGER_EXPORT bool topLeftAt(const ZorMonitorPlace &place, const QSize &size, QPoint *topLeft);
// A global logical top-left corner stored without its monitor (an older
// form, or one saved under other pixel ratios), checked against the
// monitors as they are: moved wholly onto the available area of the
// monitor holding most of the window, else of the nearest one. Unchanged
// without monitors.
ZORSCREENMANAGER_EXPORT QPoint keptOnMonitor(const QPoint &topLeft, const QSize &size);

// Gives a top-level window its global logical geometry at the pixel ratio of
// the screen holding the geometry's centre. Qt maps a window's logical
// geometry to device pixels by the ratio of the screen the window is on, and
// a new window is on the primary screen: on monitors of different ratios a
// window made for another monitor would keep the primary's ratio, its device
// size its logical one. Creates the window's native handle. Callers: the
// capture's windows, the desk bar's ball and toolbar, the pins, the actions
// bars of a window of their own (the recording, long shot and playback
// bars).
ZORSCREENMANAGER_EXPORT void setGeometryOnItsScreen(QWidget *window, const QRect &geometry);
// Shrinks the window to the available area of the monitor under the
// pointer and centres its frame there.
ZORSCREENMANAGER_EXPORT void centreOnPointerMonitor(QWidget *window);

} // namespace ZorMonitors
