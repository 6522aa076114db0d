#include "zormodelrunnerthreads_p.h"

#include <QThread>
#include <QtGlobal>

#include <sched.h>

namespace {

int allowedCpuCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    return qMax(1, QThread::idealThreadCount());
}

} // namespace

int zorModelRunnerThreadCount()
{
    const int allowed = allowedCpuCount();
    bool ok = false;
    const int cap = qEnvironmentVariableIntValue("ZORBEL_OCR_THREADS", &ok);
    return ok && cap > 0 ? qMin(cap, allowed) : allowed;
}
