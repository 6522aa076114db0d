#pragma once

#include "zorsystemutils_export.h"

// Registers this layer's back ends with the libraries below it that know no
// window system (ZorFocusUtils' text focus query and paste, the touchpad
// pinches of ZorTouchpadPinchSource). Called once at start-up, after the
// QApplication exists.
ZORSYSTEMUTILS_EXPORT void zorRegisterPlatformHooks();
