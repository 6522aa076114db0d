#pragma once

// Unique time-stamped file names: prefix, local time to the millisecond, a
// per-process counter, middle part and suffix.

#include "zoractionsbar_export.h"

#include <QDateTime>
#include <QString>

#include <functional>

// GUI thread only: the counter is not locked.
ZORACTIONSBAR_EXPORT QString GenerateFilename(QString prefix, QString middle, QString suffix);

namespace ZorActionsBar {
// The clock GenerateFilename reads; null restores the local system clock.
ZORACTIONSBAR_TESTS_EXPORT void SetFilenameClock(std::function<QDateTime()> clock);
} // namespace ZorActionsBar
