#pragma once

#include "zorkeymouse_export.h"

#include <QtGlobal>

#include <functional>

// The clock WheelEventLimit reads (ms since the epoch); null restores the system clock.
ZORKEYMOUSE_TESTS_EXPORT void zorSetWheelLimitClock(std::function<qint64()> clock);
// Forgets the times of the last accepted wheel events.
ZORKEYMOUSE_TESTS_EXPORT void zorResetWheelLimit();
