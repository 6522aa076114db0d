#pragma once

#include "zormodelrunner_export.h"

// Threads for the runtime's pools: the CPUs this thread may run on (a
// container or `taskset` narrows them), at most ZORBEL_OCR_THREADS when that
// holds a positive number. Never below 1.
ZORMODELRUNNER_TESTS_EXPORT int zorModelRunnerThreadCount();

// Gives the calling thread the lowest priority: the idle policy where the
// system has it, and the highest nice value. False when neither took.
ZORMODELRUNNER_TESTS_EXPORT bool zorLowerThisThreadPriority();
