#include "upgradeprocess.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Debian 12's <sys/pidfd.h> declares these without C linkage, so C++ cannot
// link its wrappers; the system calls themselves are there since Linux 5.3.
int openPidfd(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

int sendPidfdSignal(int fd, int number)
{
    return int(syscall(SYS_pidfd_send_signal, fd, number, nullptr, 0));
}

} // namespace

ZorUpgradeProcess::ZorUpgradeProcess(pid_t pid)
    : m_pid(pid)
    , m_fd(openPidfd(pid))
    , m_openError(m_fd < 0 ? errno : 0)
{
}

ZorUpgradeProcess::~ZorUpgradeProcess()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool ZorUpgradeProcess::isRunning() const
{
    if (m_fd < 0)
        return false;
    // A pidfd turns readable when its process ends.
    pollfd watch{m_fd, POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&watch, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready == 0;
}

bool ZorUpgradeProcess::signal(int number) const
{
    return m_fd >= 0 && sendPidfdSignal(m_fd, number) == 0;
}
