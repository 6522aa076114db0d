#pragma once

#include "zorsystemutils_export.h"

#include <QtGlobal>

// The one way into libatspi for the whole process. libatspi is not
// thread-safe and starts up once, so every user (the element finder, the
// text focus query) starts it through ready() and holds a ZorAtspiLock
// around each stretch of libatspi calls, handles released included.
class ZORSYSTEMUTILS_EXPORT ZorAtspiAccess
{
public:
    // Starts libatspi on first use when the session has an accessibility
    // bus; false without one or when start-up failed.
    static bool ready();
};

class ZORSYSTEMUTILS_EXPORT ZorAtspiLock
{
public:
    ZorAtspiLock();
    ~ZorAtspiLock();
    ZorAtspiLock(const ZorAtspiLock &) = delete;
    ZorAtspiLock &operator=(const ZorAtspiLock &) = delete;

    // How often the calling thread has taken the lock (tests check who goes
    // through it).
    static quint64 takenOnThisThreadForTesting();
};
