#pragma once

// The kit's own wheel throttle: one last-pass time shared by every control
// of this library, separate from the throttles of other libraries.

#include "zorwidget_export.h"

#include <QtGlobal>

#include <functional>

class QWheelEvent;

namespace ZorWidget {

// True when the event is to be dropped (it is then accepted): a momentum
// event while momentum is not allowed, or fewer than `gapMs` since the last
// event let through.
ZORWIDGET_TESTS_EXPORT bool WheelEventLimit(QWheelEvent *event, int gapMs, bool allowMomentum);
// The clock the throttle reads (ms since the epoch); null restores the system clock.
ZORWIDGET_TESTS_EXPORT void SetWheelLimitClock(std::function<qint64()> clock);
ZORWIDGET_TESTS_EXPORT void ResetWheelLimit();

} // namespace ZorWidget
