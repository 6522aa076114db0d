#pragma once

#include <functional>

// Calls `onChange` on the GUI thread for every RandR screen, output, CRTC or
// monitor change and work-area change seen on the application's X
// connection. False when the
// application runs on no X server with RandR.
bool zorWatchRandrChanges(std::function<void()> onChange);
