#pragma once

#include "zormodelrunner_export.h"

#include <utility>
#include <vector>

// Threads for the runtime's pools: the CPUs this thread may run on (a
// container or `taskset` narrows them), at most ZORBEL_OCR_THREADS when that
// holds a positive number. Never below 1.
ZORMODELRUNNER_TESTS_EXPORT int zorModelRunnerThreadCount();

// Gives the calling thread the lowest priority: the idle policy where the
// system has it, and the highest nice value. False when neither took.
ZORMODELRUNNER_TESTS_EXPORT bool zorLowerThisThreadPriority();

// Session options of how a session's threads wait for work, set on every
// session the runner makes (its own pool or the environment's shared one,
// whose own setting says the same): idle pool threads sleep instead of
// spinning. On a desktop the cores are shared, and spinning workers burn
// processor time and starve the threads they wait for.
ZORMODELRUNNER_TESTS_EXPORT std::vector<std::pair<const char *, const char *>> zorSessionWaitOptions();
