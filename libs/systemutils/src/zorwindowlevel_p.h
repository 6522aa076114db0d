#pragma once

#include "zorsystemutils_export.h"

class QWindow;

// Platform side of window levels.
ZORSYSTEMUTILS_TESTS_EXPORT void zorApplyWindowLevel(QWindow *window, int level);
ZORSYSTEMUTILS_TESTS_EXPORT int zorWindowLevel(const QWindow *window);

// Keeps our leveled windows stacked by level when the window manager
// restacks them. How many times it restacked, for tests.
ZORSYSTEMUTILS_TESTS_EXPORT int zorLevelRestackCount();

// Whether the active window belongs to another program and fills its screen
// (_NET_WM_STATE_FULLSCREEN).
ZORSYSTEMUTILS_TESTS_EXPORT bool zorForeignFullScreenIsActive();
