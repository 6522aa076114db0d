#pragma once

// How many processors this process may run on: its affinity, not the
// machine's. Header-only, so libraries that link nothing of ours can use it.

#include <QThread>

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

inline int ZorUsableProcessorCount()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return std::max(1, QThread::idealThreadCount());
}
