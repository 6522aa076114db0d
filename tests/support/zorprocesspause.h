#pragma once

// Stops a process until destroyed, as a machine too busy to run it would:
// the tests play a stalled window manager (ZORBEL_TEST_WM_PID), compositor
// or program with it. Meanwhile the X server queues the input sent to the
// process's windows, which it reads in order once it runs again.
//
// Invariants:
// - A pause never leaves the X server grabbed. A window manager or a
//   compositor grabs the server now and then (while it frames a window), and
//   one stopped inside its grab would hold every other client's requests,
//   the test's own too, until it ran again. Given a connection to the server
//   of the X client it stops, the pause asks the server a round trip after
//   the stop; unanswered within kAnswerMs, the client runs on until it is
//   answered and is stopped again (at most kTries times, then stopped() is
//   false).
// - A pause ends at its ceiling (zorTestCeiling(kCeilingMs), longer than any
//   wait a test makes while it holds one), whatever the test is stuck in:
//   a test never hangs on a process it stopped. outlasted() tells it.
// - The process runs again when the pause goes, however the test left.
// Callers: the window-manager rows of test_zorwindowfocus_x11,
// test_zorwindowlevel_x11, test_zorwindowlift_x11, test_userwindows_e2e_x11
// and test_recording_x11 (the playback opening), the late compositor of
// test_capture_x11, the stalled program of test_capture_devicepixels_x11,
// test_longshot_devicepixels_x11, test_ocrcapture_x11 (the speech menu),
// test_capturemark_x11 (the pointer parked), test_zorbeltray (the tray
// host busy while a start is killed) and test_capture_hotkeyrepeat_x11 (a
// move and Escape read in one go);
// tests/harness/test_zorprocesspause holds the invariants.

#include "zortesttime.h"

#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/types.h>
#include <thread>

class ProcessPause
{
public:
    static constexpr int kAnswerMs = 1000;
    static constexpr int kTries = 20;
    static constexpr int kCeilingMs = 60000;

    // `server`: a connection to the X server the process is a client of,
    // set up before the pause (a server held by a grab sets up no new one);
    // null: it holds no grab, as this program's own windows never do.
    // `ceilingMs` below zero: zorTestCeiling(kCeilingMs).
    explicit ProcessPause(qint64 pid, xcb_connection_t *server = nullptr, int ceilingMs = -1)
        : m_pid(pid_t(pid))
        , m_ceilingMs(ceilingMs < 0 ? zorTestCeiling(kCeilingMs) : ceilingMs)
    {
        if (m_pid <= 0)
            return;
        for (int i = 0; i < kTries && !m_stopped; ++i) {
            if (::kill(m_pid, SIGSTOP) != 0 || !waitUntilStopped())
                break;
            if (!server || roundTrip(server, kAnswerMs)) {
                m_stopped = true;
                break;
            }
            // Stopped inside a grab: the answer comes once it runs on.
            ::kill(m_pid, SIGCONT);
            if (!roundTrip(server, m_ceilingMs))
                break;
        }
        if (m_stopped)
            m_watch = std::thread([this] { watch(); });
    }
    ~ProcessPause()
    {
        if (m_watch.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_ending = true;
            }
            m_wake.notify_all();
            m_watch.join();
        }
        if (m_stopped)
            ::kill(m_pid, SIGCONT);
    }
    ProcessPause(const ProcessPause &) = delete;
    ProcessPause &operator=(const ProcessPause &) = delete;
    bool stopped() const { return m_stopped; }
    // The ceiling ended the pause before the test did.
    bool outlasted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_outlasted;
    }

    // Whether the server answers a round trip within `ms`; a later answer
    // is read by the next round trip on the connection, which waits for its
    // own.
    static bool roundTrip(xcb_connection_t *c, int ms)
    {
        const unsigned int sequence = xcb_get_input_focus(c).sequence;
        xcb_flush(c);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!xcb_connection_has_error(c)) {
            void *reply = nullptr;
            xcb_generic_error_t *error = nullptr;
            if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
                std::free(reply);
                std::free(error);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            // In slices: another thread (Qt's reader) may take the answer
            // off the socket.
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<long long>(left.count(), 10)));
        }
        return false;
    }

    // The process's state letter in /proc ('T': stopped by a signal).
    static char stateOf(pid_t pid)
    {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
        std::FILE *file = std::fopen(path, "r");
        if (!file)
            return '?';
        char text[512] = {};
        const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        // After the name, which may hold spaces and parentheses itself.
        const char *end = std::strrchr(text, ')');
        return end && end + 2 < text + length ? end[2] : '?';
    }

private:
    // A signal stops a process once the kernel delivers it, which a busy
    // machine may put off.
    bool waitUntilStopped() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_ceilingMs);
        while (stateOf(m_pid) != 'T') {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(m_ceilingMs), [this] { return m_ending; })) {
            m_outlasted = true;
            ::kill(m_pid, SIGCONT);
        }
    }

    pid_t m_pid;
    int m_ceilingMs;
    bool m_stopped = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    bool m_outlasted = false;
    std::thread m_watch;
};
