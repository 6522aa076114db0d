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
// milliseconds (on the test time scale). Callers: test_recording_x11 (a
// recording's start on an idle sound server), test_pinstore_e2e_x11 (a
// store another program holds), test_windowstacking_e2e_x11 (its answers
// alone: the program has handled what came before).

#include "zortesttime.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

class ZorGuiStallProbe
{
public:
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
    void reset()
    {
        m_longest = 0;
        m_answers = 0;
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
            while (m_running && !answered) {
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
    std::thread m_thread;
};
