#pragma once

// Runs jobs 0..count-1 on up to `workers` threads, each thread taking the
// next job when it is done with its last.

#include "zorocr2_export.h"

#include <functional>

namespace ZorOcr {

// No job starts once `stop` says so; the first exception a job throws stops
// the rest from starting and is thrown again here once all threads ended.
// With one worker the jobs run on the calling thread.
ZOROCR2_EXPORT void runJobs(int count, int workers, const std::function<void(int)> &job,
                            const std::function<bool()> &stop);

} // namespace ZorOcr
