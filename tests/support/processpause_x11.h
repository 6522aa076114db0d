#pragma once

// Stops a process until destroyed, as a machine too busy to run it would:
// the tests play a stalled window manager (ZORBEL_TEST_WM_PID) or a stalled
// program with it.
//
// Callers: libs/systemutils/tests (test_zorwindowfocus_x11,
// test_zorwindowlevel_x11, test_zorwindowlift_x11), app/ocr/tests
// (test_ocrcapture_x11).

#include <csignal>
#include <sys/types.h>

class ProcessPause
{
public:
    explicit ProcessPause(pid_t pid) : m_pid(pid) { m_stopped = m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0; }
    ~ProcessPause()
    {
        if (m_stopped)
            ::kill(m_pid, SIGCONT);
    }
    ProcessPause(const ProcessPause &) = delete;
    ProcessPause &operator=(const ProcessPause &) = delete;
    bool stopped() const { return m_stopped; }

private:
    pid_t m_pid;
    bool m_stopped = false;
};
