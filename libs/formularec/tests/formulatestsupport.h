#pragma once

#include <sys/resource.h>

#include <QtGlobal>

// Holds the stack to a size for a scope, so that a reader whose recursion
// follows the input fails on any machine that lets it recurse too deep.
class FormulaStackLimit
{
public:
    explicit FormulaStackLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_STACK, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = qMin(bytes, m_saved.rlim_cur);
        setrlimit(RLIMIT_STACK, &limited);
    }
    ~FormulaStackLimit() { setrlimit(RLIMIT_STACK, &m_saved); }

private:
    rlimit m_saved{};
};
