#pragma once
// The running program the installer replaces, held by a pidfd from the
// moment its pid is checked: once that process has ended, its pid may go to
// another process, but the descriptor never refers to that one, so a reused
// pid is never signalled.

#include <cerrno>

#include <sys/types.h>

class ZorUpgradeProcess
{
public:
    explicit ZorUpgradeProcess(pid_t pid);
    ~ZorUpgradeProcess();
    ZorUpgradeProcess(const ZorUpgradeProcess &) = delete;
    ZorUpgradeProcess &operator=(const ZorUpgradeProcess &) = delete;

    pid_t pid() const { return m_pid; }
    // False when a live process could not be held (no pidfd support);
    // then it must not be signalled by number either.
    bool isHeld() const { return m_fd >= 0 || m_openError == ESRCH; }
    int openError() const { return m_openError; }
    // False once the process has ended (a zombie has ended too), or when it
    // had already ended at construction.
    bool isRunning() const;
    // Signals the held process only; false when it has ended.
    bool signal(int number) const;

private:
    pid_t m_pid;
    int m_fd = -1;
    int m_openError = 0;
};
