#pragma once

// Caps the process's address space at its current size plus a margin for as
// long as the object lives, so that an allocation sized from a hostile
// header fails at once with std::bad_alloc instead of taking gigabytes of
// the machine's memory. And the process's peak resident memory, to compare
// before and after a call.

#include <QFile>
#include <QRegularExpression>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

class MemoryCeiling
{
public:
    explicit MemoryCeiling(std::uint64_t margin)
    {
        m_active = getrlimit(RLIMIT_AS, &m_saved) == 0;
        if (!m_active)
            return;
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_max, rlim_t(addressSpaceInUse() + margin));
        m_active = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~MemoryCeiling()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    MemoryCeiling(const MemoryCeiling &) = delete;
    MemoryCeiling &operator=(const MemoryCeiling &) = delete;

    bool isActive() const { return m_active; }

private:
    static std::uint64_t addressSpaceInUse()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const std::uint64_t pages = statm.readAll().split(' ').value(0).toULongLong();
        return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
    }

    rlimit m_saved{};
    bool m_active = false;
};

// A line of /proc/self/status such as "VmHWM", in KiB; 0 when unknown.
inline qint64 zorTestStatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s*(\\d+)"));
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// The peak resident memory of this process since it started or since the
// last reset, and the resident memory now.
inline qint64 zorTestPeakResidentKiB()
{
    return zorTestStatusKiB("VmHWM");
}

inline qint64 zorTestResidentKiB()
{
    return zorTestStatusKiB("VmRSS");
}

// Starts the peak over from the resident memory now, so that a call's peak
// can be told from the test's earlier ones; memory the test freed goes back
// first, or the call would reuse it unseen.
inline bool zorTestResetPeakResident()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}
