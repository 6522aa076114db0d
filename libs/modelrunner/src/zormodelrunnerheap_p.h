#pragma once

#include "zormodelrunner_export.h"

// The heap behaviour model runs rely on: freed tensor memory stays in the
// process for reuse until the program's memory relief hands it back.
void zorKeepFreedTensorMemory();

// Hands the freed heap pages back to the system (malloc_trim).
ZORMODELRUNNER_TESTS_EXPORT void zorReleaseFreedTensorMemory();
