#pragma once

#include "zorsystemutils_export.h"

class QWindow;

// Platform side of window levels.
ZORSYSTEMUTILS_TESTS_EXPORT void zorApplyWindowLevel(QWindow *window, int level);
ZORSYSTEMUTILS_TESTS_EXPORT int zorWindowLevel(const QWindow *window);

// Keeps our leveled windows stacked by level when the window manager
// restacks them. How many times it restacked, for tests.
ZORSYSTEMUTILS_TESTS_EXPORT int zorLevelRestackCount();
