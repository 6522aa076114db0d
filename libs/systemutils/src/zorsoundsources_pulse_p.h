#pragma once

// The sound server's sources, asked over PulseAudio's protocol (PipeWire's
// pulse server answers it too). Internal.

#include "zorsystemutils_export.h"

// How many sources (microphones, line inputs, monitors of outputs) the
// server has; -1 when no server answers within the time. `server` null
// means the session's default server.
ZORSYSTEMUTILS_TESTS_EXPORT int zorSoundServerSourceCount(const char *server = nullptr, int timeoutMs = 1000);
