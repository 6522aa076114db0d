#pragma once

// XI 2.4 touchpad pinches read off our own X connection. Internal.

#include "zorsystemutils_export.h"
#include "zortouchpadpinch.h"

#include <xcb/xcb.h>

#include <QPointF>

#include <optional>

struct ZorXiPinchStep
{
    xcb_window_t window = XCB_WINDOW_NONE;
    // The point between the fingers in the window, in device pixels.
    QPointF windowPosition;
    // Its global position is set when the step is delivered.
    ZorTouchpadPinch pinch;
};

// The step an XI 2.4 gesture pinch event (begin, update, end) carries, as
// XCB hands it over; nothing for any other event.
ZORSYSTEMUTILS_TESTS_EXPORT std::optional<ZorXiPinchStep> zorXiPinchStep(const xcb_generic_event_t *event,
                                                                           uint8_t xiOpcode);
// Hands the step to the widget under its point in the program's window of
// that id; false when no window of ours has it.
ZORSYSTEMUTILS_TESTS_EXPORT bool zorDeliverXiPinchStep(const ZorXiPinchStep &step);
// Registers the X11 back end with ZorTouchpadPinchSource (zorRegisterPlatformHooks does).
void zorRegisterTouchpadPinchBackend();
