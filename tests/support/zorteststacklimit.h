#pragma once

#include <sys/resource.h>

#include <QtGlobal>

// Holds the stack to a size for a scope, so that a walk whose recursion depth
// follows the data fails whatever limit the machine running the test has.
class ZorTestStackLimit
{
public:
    explicit ZorTestStackLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_STACK, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = qMin(bytes, m_saved.rlim_cur);
        setrlimit(RLIMIT_STACK, &limited);
    }
    ~ZorTestStackLimit() { setrlimit(RLIMIT_STACK, &m_saved); }

private:
    rlimit m_saved{};
};
