#include "zormodelrunnerthreads_p.h"

#include "zorusableprocessors.h"

#include <QtGlobal>

int zorModelRunnerThreadCount()
{
    const int allowed = ZorUsableProcessorCount();
    bool ok = false;
    const int cap = qEnvironmentVariableIntValue("ZORBEL_OCR_THREADS", &ok);
    return ok && cap > 0 ? qMin(cap, allowed) : allowed;
}
