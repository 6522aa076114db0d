#pragma once

#include "zorwindownotify.h"

#include <memory>

// The front window from the window manager's _NET_ACTIVE_WINDOW, its
// owner from _NET_WM_PID (or the X-Resource extension), and the process's
// executable from /proc.
std::unique_ptr<ZorWindowSource> zorCreateDesktopWindowSource();
