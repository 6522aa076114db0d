#include "zormodelrunnerthreads_p.h"

#include "zorusableprocessors.h"

#include <QDebug>
#include <QtGlobal>

#include <cerrno>
#include <cstring>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

int zorModelRunnerThreadCount()
{
    const int allowed = ZorUsableProcessorCount();
    bool ok = false;
    const int cap = qEnvironmentVariableIntValue("ZORBEL_OCR_THREADS", &ok);
    return ok && cap > 0 ? qMin(cap, allowed) : allowed;
}

bool zorLowerThisThreadPriority()
{
    // Linux keeps the nice value per thread: PRIO_PROCESS with a thread id
    // sets it for that thread alone.
    const pid_t thread = pid_t(syscall(SYS_gettid));
    const bool niced = setpriority(PRIO_PROCESS, id_t(thread), 19) == 0;
    const int niceError = niced ? 0 : errno;
    sched_param param{};
    param.sched_priority = 0;
    const int policyError = pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    if (!niced || policyError != 0)
        qWarning() << "[zorLowerThisThreadPriority] Thread priority not fully lowered." << "nice:"
                   << (niced ? "19" : strerror(niceError)) << "idlePolicy:" << (policyError == 0 ? "set" : strerror(policyError));
    return niced || policyError == 0;
}
