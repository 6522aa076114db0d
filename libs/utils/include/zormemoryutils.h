#pragma once

// Memory figures in the log and pressure relief: after large image work the
// allocator is asked to hand freed memory back to the system, now and again
// after 1 and 5 seconds, with optional before/after records.

#include "zorutils_export.h"

#include <QString>

#include <functional>

// One info record of the process's memory figures, phase "manual".
ZORUTILS_EXPORT void LogMemorySnapshot(const QString &context);
// Relieves at once and after 1000 and 5000 ms; a non-empty context also
// writes records and an observation record 60000 ms later. Callable from any
// thread (work is forwarded to the application's thread).
ZORUTILS_EXPORT void ScheduleMemoryPressureRelief(const QString &context);
ZORUTILS_EXPORT void ScheduleMemoryPressureRelief();
// Bounds the allocator to two arenas that all threads share: with one arena
// a thread (the recognition's worker pools alone start one thread a core),
// memory one thread freed stays kept for that thread and the process's floor
// climbs through a busy hour. Call it first in main, before any thread starts.
ZORUTILS_EXPORT void LimitAllocatorArenas();
// Runs the task once on a throw-away thread that deletes itself.
ZORUTILS_EXPORT void RunTaskInNewThread(std::function<void()> task);

namespace ZorMemoryDetail {

enum ReliefTimer { Immediate = 0, Short = 1, Long = 2, Observation = 3 };

// What relief and records do; tests replace them to count calls.
struct ReliefActions
{
    std::function<quint64()> relieve;  // bytes given back
    std::function<void(const QString &context, const QString &phase, quint64 relieved)> record;
};

ZORUTILS_TESTS_EXPORT void setReliefActions(const ReliefActions &actions);
ZORUTILS_TESTS_EXPORT ReliefActions defaultReliefActions();
// The schedule's state, and its expiry without waiting, for tests.
ZORUTILS_TESTS_EXPORT bool isTimerActive(ReliefTimer timer);
ZORUTILS_TESTS_EXPORT QString pendingContext(ReliefTimer timer);
ZORUTILS_TESTS_EXPORT void fireTimer(ReliefTimer timer);

} // namespace ZorMemoryDetail
