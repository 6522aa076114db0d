#pragma once

// How long a running program's GUI thread stays deaf, seen from outside: a
// thread of the test sends one of the program's windows the window manager's
// ping (_NET_WM_PING) every 20 ms, and Qt answers it on the GUI thread. The
// longest wait for an answer is the longest stall. Stopped by stop() or when
// the probe goes.
//
// A busy machine alone holds any thread up for tens of milliseconds now and
// then, so a stall is judged beside the machine's own in the same run:
// idleStallMs() takes the longest stall over a stretch in which nothing is
// asked of the program, and stallBoundMs() is the bound a stall measured
// after it stays under when the program holds its GUI thread no longer than
// the machine does, give or take its own work of a few tens of
// milliseconds (on the test time scale).
//
// A stall is either the program's own work, which a busy machine lengthens,
// or a wait on something outside it (a lock another program holds, a
// sleep). With the program's process id (watch()), the probe tells the
// second kind apart while a ping waits: longestBlockedMs() is the longest
// time in one go the GUI thread was seen asleep outside its event loop's
// wait on the same thing while no thread of the program and not the X
// server was ready to run. A busy machine shows as threads ready to run,
// never as such a wait, so that figure needs no time scale; it reads
// /proc/<pid>/task, which a test may read of a program it started.
//
// Callers: test_recording_x11 (a recording's start on an idle sound server),
// test_pinstore_e2e_x11 (a store another program holds: its blocked waits),
// test_windowstacking_e2e_x11 (its answers alone: the program has handled
// what came before).

#include "zortesttime.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <dirent.h>
#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

class ZorGuiStallProbe
{
public:
    // Before start(): the program whose GUI thread (its main thread) the
    // blocked waits are read of.
    void watch(qint64 pid) { m_pid = pid; }
    // window: a top-level window of the program (its X id).
    bool start(const QByteArray &display, quint32 window)
    {
        m_conn = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        m_window = window;
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        m_serverPid = serverPid(display);
        // The answer goes to the root window.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn);
        m_running = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    // The longest wait for an answer so far, in milliseconds; a ping still
    // unanswered counts with its wait up to now.
    int longestStallMs() const { return m_longest; }
    int answers() const { return m_answers; }
    // The longest blocked wait so far, in milliseconds; -1 when the
    // program's threads could not be read.
    int longestBlockedMs() const { return m_unreadable ? -1 : int(m_longestBlocked); }
    void reset()
    {
        m_longest = 0;
        m_answers = 0;
        m_longestBlocked = 0;
    }
    // The longest stall over ms of handling events with nothing asked of
    // the program; the probe is reset before and after.
    int idleStallMs(int ms)
    {
        reset();
        QTest::qWait(ms);
        const int longest = longestStallMs();
        reset();
        return longest;
    }
    static int stallBoundMs(int idleStallMs) { return idleStallMs + zorTestCeiling(kOwnWorkMs); }
    // For a failure's message: the stall, the answers and the machine's own stall beside them.
    QString figures(int idleStallMs) const
    {
        return QStringLiteral("the GUI thread stalled %1 ms over %2 answers; with nothing asked of it, %3 ms "
                              "(bound %4 ms)")
            .arg(longestStallMs())
            .arg(answers())
            .arg(idleStallMs)
            .arg(stallBoundMs(idleStallMs));
    }
    void stop()
    {
        if (!m_running.exchange(false))
            return;
        m_thread.join();
    }
    ~ZorGuiStallProbe()
    {
        stop();
        if (m_conn)
            xcb_disconnect(m_conn);
    }

private:
    static constexpr int kOwnWorkMs = 100;

    // The GUI thread's state as /proc shows it at one moment.
    struct Seen {
        bool readable = false;
        // Asleep in a call other than the event loop's wait, with nothing
        // of the program or the server ready to run.
        bool blocked = false;
        // The call and its first argument (a futex's address): one wait.
        std::string call;
    };

    static std::string readLine(const std::string &path)
    {
        std::string line;
        if (FILE *file = std::fopen(path.c_str(), "re")) {
            char buffer[512];
            if (std::fgets(buffer, sizeof(buffer), file))
                line = buffer;
            std::fclose(file);
        }
        return line;
    }
    // The scheduler's state letter of a task ('R' ready to run), 0 when gone.
    static char stateOf(const std::string &statPath)
    {
        const std::string stat = readLine(statPath);
        const size_t close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
    }
    // The X server's process, from its display's lock file.
    static long serverPid(const QByteArray &display)
    {
        const int colon = display.lastIndexOf(':');
        const QByteArray number = display.mid(colon + 1).split('.').value(0);
        return std::atol(readLine("/tmp/.X" + number.toStdString() + "-lock").c_str());
    }

    Seen look() const
    {
        Seen seen;
        const std::string task = "/proc/" + std::to_string(m_pid) + "/task/";
        const std::string gui = task + std::to_string(m_pid);
        // "nr arg0 ... sp pc" in a call, "running", or "-1 sp pc" outside one.
        const std::string syscall = readLine(gui + "/syscall");
        const char state = stateOf(gui + "/stat");
        if (syscall.empty() || state == 0)
            return seen;
        seen.readable = true;
        const long call = std::atol(syscall.c_str());
        // The event loop's waits.
        static const long loopWaits[] = {
            SYS_ppoll, SYS_pselect6, SYS_epoll_pwait,
#ifdef SYS_poll
            SYS_poll,
#endif
#ifdef SYS_select
            SYS_select,
#endif
#ifdef SYS_epoll_wait
            SYS_epoll_wait,
#endif
        };
        if ((state != 'S' && state != 'D') || syscall.compare(0, 7, "running") == 0 || call < 0
            || std::find(std::begin(loopWaits), std::end(loopWaits), call) != std::end(loopWaits))
            return seen;
        if (m_serverPid > 0 && stateOf("/proc/" + std::to_string(m_serverPid) + "/stat") == 'R')
            return seen;
        if (DIR *threads = opendir(task.c_str())) {
            bool ready = false;
            while (dirent *entry = readdir(threads)) {
                if (entry->d_name[0] != '.' && stateOf(task + entry->d_name + "/stat") == 'R')
                    ready = true;
            }
            closedir(threads);
            if (ready)
                return seen;
        }
        seen.blocked = true;
        seen.call = syscall.substr(0, syscall.find(' ', syscall.find(' ') + 1));
        return seen;
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    void send(uint32_t serial)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = serial;
        event.data.data32[2] = m_window;
        xcb_send_event(m_conn, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_conn);
    }

    void run()
    {
        using Clock = std::chrono::steady_clock;
        uint32_t serial = 1;
        while (m_running) {
            const Clock::time_point sent = Clock::now();
            send(serial);
            bool answered = false;
            // The wait seen last and since when: one wait seen at two looks
            // in a row counts from the first to the last.
            std::string waiting;
            Clock::time_point waitingSince;
            while (m_running && !answered) {
                if (m_pid > 0) {
                    const Seen seen = look();
                    m_unreadable = m_unreadable || !seen.readable;
                    if (!seen.blocked) {
                        waiting.clear();
                    } else if (seen.call != waiting) {
                        waiting = seen.call;
                        waitingSince = Clock::now();
                    } else {
                        const int blocked = int(
                            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - waitingSince).count());
                        m_longestBlocked = std::max(m_longestBlocked.load(), blocked);
                    }
                }
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_conn)) {
                    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                        answered = answered
                            || (message->data.data32[0] == m_ping && message->data.data32[1] == serial);
                    }
                    std::free(event);
                }
                const int waited =
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
                m_longest = std::max(m_longest.load(), waited);
                if (!answered)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (answered)
                ++m_answers;
            ++serial;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_longest{0};
    std::atomic<int> m_answers{0};
    qint64 m_pid = 0;
    long m_serverPid = 0;
    std::atomic<int> m_longestBlocked{0};
    std::atomic<bool> m_unreadable{false};
    std::thread m_thread;
};
