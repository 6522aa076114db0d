#pragma once

// Whether a compositing manager runs on the display. Without one, X shows
// the colour of a translucent window's transparent pixels (black), so
// translucent windows fall back to shaped, shadowless ones.

#include "zorsystemutils_export.h"

// Asks the X server each time: true when the selection _NET_WM_CM_S<screen>
// of Qt's default screen has an owner. False without an X display.
ZORSYSTEMUTILS_EXPORT bool ZorHasCompositor();

// Tests pin the answer: 0 no compositor, 1 a compositor, -1 ask the server.
ZORSYSTEMUTILS_EXPORT void ZorSetCompositorOverride(int answer);
