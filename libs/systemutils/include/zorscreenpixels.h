#pragma once

// Between Qt's logical coordinates and the X server's device pixels. Under a
// scale (QT_SCALE_FACTOR, automatic screen scaling) Qt keeps each screen's
// device top-left corner as its logical one and divides distances from it by
// the screen's device pixel ratio. The window list, the accessibility bus and
// grabs speak device pixels; the program's windows and the capture speak
// logical ones. Safe from any thread.
//
// Invariant: every grab, view and placement reads the desk as it is now,
// ratio included. The GUI thread maps by the screens as Qt has them at the
// call, never by a list kept from a signal: Qt changes a screen's ratio
// without one (a monitor plugged in while the program runs takes the factor
// QT_SCREEN_SCALE_FACTORS names for it once another screen's DPI changes,
// after Qt told of the screen at ratio 1). Worker threads read the screens
// the GUI thread last saw. test_capture_deskchanges_x11 holds it for the
// capture of a monitor plugged in at ratio 2.

#include "zorsystemutils_export.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

class QWidget;

ZORSYSTEMUTILS_EXPORT QPoint zorLogicalFromDevice(const QPoint &device);
// Edges are mapped one by one, so rectangles that touch keep touching.
ZORSYSTEMUTILS_EXPORT QRect zorLogicalFromDevice(const QRect &device);
ZORSYSTEMUTILS_EXPORT QPoint zorDeviceFromLogical(const QPoint &logical);
ZORSYSTEMUTILS_EXPORT QRect zorDeviceFromLogical(const QRect &logical);
// A device rectangle as logical coordinates with its edges exactly where the
// device edges are: fractions of a logical pixel where the ratio does not
// divide them (301 device px at 1.5 is 200.667). A selection held this way
// labels, copies and pins the very device pixels it came from.
ZORSYSTEMUTILS_EXPORT QRectF zorExactLogicalFromDevice(const QRect &device);
// The same with every edge mapped by the one screen holding device point
// `on`: a rectangle reaching onto other monitors goes on past this screen
// as far as this screen's ratio makes it, so that each monitor's view of a
// selection across monitors shows its own part of it where it is.
ZORSYSTEMUTILS_EXPORT QRectF zorExactLogicalFromDeviceOn(const QRect &device, const QPoint &on);
// The device rectangle of a logical one, each edge on the nearest device
// pixel edge; the way back from zorExactLogicalFromDevice.
ZORSYSTEMUTILS_EXPORT QRect zorDeviceFromExactLogical(const QRectF &logical);
// The device pixels of every monitor together: the bounds a drag by device
// pixels stays in. Empty without screens. Callers: the capture's selection
// and the frames a capture leaves on the screen.
ZORSYSTEMUTILS_EXPORT QRect zorDeskDeviceRect();
// The logical point of the device pixel corner nearest to a logical point:
// where the pointer is as the server has it (Qt hands fractions of a logical
// pixel to a scaled program).
ZORSYSTEMUTILS_EXPORT QPointF zorNearestDeviceCorner(const QPointF &logical);
// A widget's point for a global logical point, and back. Qt's mapFromGlobal
// and mapToGlobal go through device pixels by the screen under the point:
// on monitors of different pixel ratios they are off for a point on another
// monitor than the widget's window (the capture view, whose scene spans the
// desktop). These stay in the logical coordinates window geometries are
// given in; a widget shown in a graphics view maps through that view, of a
// scene shown by a view per monitor through the one showing it (Qt's own
// mapToGlobal takes the scene's first view). GUI
// thread. Callers: the capture's windows, view, chrome and actions bar, the
// annotation scene and its text and serial tools (in captures and pins),
// the drop-down and menu buttons (their pop-ups' places).
ZORSYSTEMUTILS_EXPORT QPointF zorWidgetFromGlobal(const QWidget *widget, const QPointF &global);
ZORSYSTEMUTILS_EXPORT QPoint zorWidgetFromGlobal(const QWidget *widget, const QPoint &global);
ZORSYSTEMUTILS_EXPORT QPoint zorGlobalFromWidget(const QWidget *widget, const QPoint &point);
// A top-level window's own plane. Qt maps a top-level window by the one
// screen it puts the window's geometry on: its geometry, the local and
// window positions of its events and its painting, over the whole window,
// also its part standing on a monitor of another ratio. That geometry is
// the screen's logical plane carried on past the screen's edges, where a
// point is no other screen's logical point: a global point on the other
// monitor (an event's screen position, QCursor::pos(), the pointer's device
// pixel) lies elsewhere in it, and Qt's mapFromGlobal and mapToGlobal mix
// the two (2|1: a window on the ratio-1 monitor takes a point on its
// ratio-2 part a monitor away; 1|2: twice the travel). Qt chooses the screen
// by the geometry's logical centre when the program sets it
// (QWindow::setGeometry) and by its device centre once the server has placed
// it: a window whose centre the program moves onto another screen is read
// in that screen's plane, and jumps unless it is given there.
//
// Invariant: a point of a window's plane and a global point or a device
// pixel are mapped into each other through the device pixel between them,
// the plane's by the screen of the window's geometry alone (ZorWindowPlane),
// the global point's by the screen it lies on; a geometry about to be set is
// read by the screen Qt will map it by (zorWindowPlaneFor), and one whose
// device centre goes onto another screen is first given in that screen's
// plane (zorScreenPlaneAtDevice). GUI thread.
// Callers: the pins (PinWindowTransfer: the pointer of its drags, clicks,
// wheel turns and menus, the simulated wheel, the thumbnail's anchors and
// region, its layout on device pixels and its crossing onto another
// screen's plane; the file pin's item under a point; the keyboard menu's
// corner). test_pinmonitors_e2e_x11 holds it on both parts of a pin across
// the seam of monitors of two ratios, test_zordevicepointer_x11 for a window
// on every monitor and across every seam of every desk.
struct ZORSYSTEMUTILS_EXPORT ZorWindowPlane
{
    const void *screen = nullptr; // the QScreen, to tell planes apart
    QPointF origin;               // its top-left, logical and device alike
    qreal ratio = 1.0;

    QPointF toDevice(const QPointF &plane) const { return origin + (plane - origin) * ratio; }
    QPointF fromDevice(const QPointF &device) const { return origin + (device - origin) / ratio; }
    bool operator==(const ZorWindowPlane &other) const { return screen == other.screen; }
    bool operator!=(const ZorWindowPlane &other) const { return screen != other.screen; }
};
// The plane of the window's geometry as it is now.
ZORSYSTEMUTILS_EXPORT ZorWindowPlane zorWindowPlane(const QWidget *window);
// The plane Qt reads `geometry` in once it is set: the window's own screen
// while it holds the geometry's centre, else the one that holds it (or the
// last it meets).
ZORSYSTEMUTILS_EXPORT ZorWindowPlane zorWindowPlaneFor(const QWidget *window, const QRect &geometry);
// The plane of the screen holding a device point (the nearest for one on
// none): the screen Qt puts a window on whose device centre that is, once
// the server has placed it.
ZORSYSTEMUTILS_EXPORT ZorWindowPlane zorScreenPlaneAtDevice(const QPointF &device);
ZORSYSTEMUTILS_EXPORT QPointF zorWindowPlaneFromGlobal(const QWidget *window, const QPointF &global);
ZORSYSTEMUTILS_EXPORT QPointF zorGlobalFromWindowPlane(const QWidget *window, const QPointF &plane);
// The plane point of the pointer as the X server has it now.
ZORSYSTEMUTILS_EXPORT QPointF zorWindowPlaneOfPointer(const QWidget *window);
// The point to hand QMenu::popup() or exec() for a pop-up of `owner` that
// is to show at the global logical point `global` (as zorGlobalFromWidget
// gives it). Qt embeds a pop-up of a widget shown in a graphics scene in
// that scene and places it through the scene's first view, by Qt's own
// mapFromGlobal: handed the desktop's point, the list of a bar shown on
// another monitor than the first view's lands away from its button. Any
// other pop-up is a window of its own, placed at the point itself. GUI
// thread. Callers: the drop-down buttons of the tool bars
// (ZorPopupDropdownButton, ZorPopupMenuButton).
ZORSYSTEMUTILS_EXPORT QPoint zorPopupPointForGlobal(const QWidget *owner, const QPoint &global);
// Puts the shown pop-up `popup`, where Qt embedded it in a graphics scene,
// with its top-left at the global logical point `global`, through the view
// its owner's bar is seen in. Qt's own mapFromGlobal of a view whose window
// is at another ratio than the point's monitor reaches no point of that
// monitor past twice the window's monitor (a ratio-1 monitor right of a
// ratio-2 one), so zorPopupPointForGlobal has no point for it there. A
// pop-up that is a window of its own is left where it is. GUI thread.
// Callers: the drop-down buttons of the tool bars, once their list shows.
ZORSYSTEMUTILS_EXPORT void zorPlaceEmbeddedPopup(QWidget *popup, const QPoint &global);
// Starts following the application's screens; called once from the GUI
// thread at start-up (the first conversion on the GUI thread does it too).
ZORSYSTEMUTILS_EXPORT void zorFollowScreenPixels();
