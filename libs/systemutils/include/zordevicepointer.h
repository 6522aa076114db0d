#pragma once

// Where the pointer is: one device pixel of the X root for the whole desktop.
//
// Qt hands a pointer event's global position in the logical coordinates of
// the screen under the pointer (the root position less that screen's
// top-left, divided by its ratio), but its local position in those of the
// window that got the event, and QCursor::pos() in whole logical points.
// Under a grab the window that gets the event may stand on another monitor
// of another ratio than the pointer, and a whole logical point at ratio 2,
// 1.5 or 1.25 is not the device pixel.
//
// Invariant: every pointer road reads one device coordinate. The device
// pixel of a pointer event is its global position mapped back by the
// screen that position lies on (zorDevicePointerOf); where the pointer is
// without an event is asked of the X server (zorDevicePointerNow). Both are
// the root's pixel under the pointer, the same whichever window got the
// event, on any monitor at any ratio, odd positions kept. A local position,
// a whole logical point or QCursor::pos() never makes a device coordinate.
// zorGlobalOfDevicePointer is the way back: the logical point of the
// pixel's top-left corner, with the fraction a ratio leaves, which
// zorDevicePointerFromGlobal maps to the same pixel again; zorPutDevicePointer
// moves the pointer onto a device pixel.
// A key that acts on the pixel under the pointer (a colour or coordinate
// key) reads the pixel from the key's own event (zorDevicePointerAtKey): the
// pixel the pointer stood on when the key was pressed, however late a busy
// program gets to the key, with the pointer moved on meanwhile; asking the
// server then would act on wherever the pointer went. A key that moves the
// pointer by steps reads it from the server (each step follows the last).
// GUI thread (the screens are read as they are now).
//
// Callers: the capture views and the auxiliary views that forward their
// pointer to the capture view (TrigerGraphicView, AuxiliaryGraphicsView),
// the selection's corners and its device rectangle
// (TrigerGraphicRectSelectItem::devicePixelAt), its moves and resizes by a
// drag inside it or of an edge, worked out on its device pixels
// (TrigerGraphicRectSelectItem's device drag, the pointer put on the edge's
// device pixel), the capture's magnifier (PointInfoWidget: its coordinate,
// its enlarged device pixels and its colour; ScreenShotView), the colour
// picks (an annotation tool's colour key in a capture and a pin, the colour
// dialog's screen pick, through GetScreenDevicePixelColor), the keys that
// move the pointer in a capture (ScreenShotView::moveSelectBy), the
// recording and long screenshot frame moved or resized by its ring
// (DynamicShotWidget), the long screenshot's auto scroll under the pointer
// (LongShotWindow). test_zordevicepointer_x11 holds the invariant on every
// desk of mixed ratios and under a scale; test_capture_devicepixels_x11
// the capture's, the selection's, the frames' roads, the magnifier and the
// picks on them. The keys read at their press: the capture's and the pin's
// colour key onto an annotation tool, the magnifier's colour and coordinate
// texts (PointInfoWidget), the colour dialog's screen pick confirmed by a
// key; test_zordevicepointer_x11 holds it over every key road with the
// program stalled, test_capture_devicepixels_x11 in the running program.

#include "zorsystemutils_export.h"

#include <QPoint>
#include <QPointF>

class QMouseEvent;

// The device pixel whose top-left corner is nearest to a global logical
// point, by the screen the point lies on (the nearest for one on none).
ZORSYSTEMUTILS_EXPORT QPoint zorDevicePointerFromGlobal(const QPointF &global);
// The device pixel of a pointer event, from its global position.
ZORSYSTEMUTILS_EXPORT QPoint zorDevicePointerOf(const QMouseEvent *event);
// The device pixel under the pointer now, as the X server has it; off X11
// the pointer's logical position mapped.
ZORSYSTEMUTILS_EXPORT QPoint zorDevicePointerNow();
// The device pixel the pointer stood on when the key whose event is being
// handled now was pressed or let go (the X event's own root position),
// whichever window got the key; while no key event is being handled (a
// pointer event, a timer, a script), zorDevicePointerNow().
ZORSYSTEMUTILS_EXPORT QPoint zorDevicePointerAtKey();
// Puts the pointer on a device pixel (the keys that move it step by device
// pixels: a whole logical point at ratio 2 skips every odd one).
ZORSYSTEMUTILS_EXPORT void zorPutDevicePointer(const QPoint &device);
// The global logical point of a device pixel's top-left corner, by the
// screen the pixel lies on (the nearest for one on none).
ZORSYSTEMUTILS_EXPORT QPointF zorGlobalOfDevicePointer(const QPoint &device);
// The global logical point to hand Qt for a device pixel where Qt rounds to
// whole points (the widget and the graphics items under an event): the
// pixel's top-left corner, unless that rounds past the last whole point of
// the pixel's screen (the last device column or row at ratio 2 lies half a
// point in from the edge), then a point that rounds onto that last point.
// Callers: the capture view's pointer events (TrigerGraphicView).
ZORSYSTEMUTILS_EXPORT QPointF zorPickPointOfDevicePointer(const QPoint &device);
