#include "zorsoundsources.h"

#include <pulse/pulseaudio.h>

#include "zorlazylibrary.h"

#include <QElapsedTimer>

// libpulse is loaded with the first sound server asked (libs/systemutils/CMakeLists.txt).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(pulse);

namespace {

// A main loop of its own, driven until `finished` or the time is up, so a
// server that hangs costs at most the time given.
class PulseSession
{
public:
    PulseSession()
        : m_loop(pa_mainloop_new())
    {
    }
    ~PulseSession()
    {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    bool connect(const char *server, const QElapsedTimer &clock, int timeoutMs)
    {
        if (!m_loop)
            return false;
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Zorbel");
        if (!m_context || pa_context_connect(m_context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        return runUntil([this] { return pa_context_get_state(m_context) != PA_CONTEXT_CONNECTING
                                        && pa_context_get_state(m_context) != PA_CONTEXT_AUTHORIZING
                                        && pa_context_get_state(m_context) != PA_CONTEXT_SETTING_NAME
                                        && pa_context_get_state(m_context) != PA_CONTEXT_UNCONNECTED; },
                        clock, timeoutMs)
               && pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }

    // The default source's name, or empty when the server has none.
    QByteArray defaultSourceName(const QElapsedTimer &clock, int timeoutMs, bool *answered)
    {
        struct Query
        {
            bool done = false;
            QByteArray name;
        } query;
        *answered = run(pa_context_get_server_info(
                            m_context,
                            [](pa_context *, const pa_server_info *server, void *data) {
                                auto *q = static_cast<Query *>(data);
                                if (server && server->default_source_name)
                                    q->name = QByteArray(server->default_source_name);
                                q->done = true;
                            },
                            &query),
                        [&query] { return query.done; }, clock, timeoutMs);
        return query.name;
    }

    // Whether the named source is a sink's monitor; true when it is not there.
    bool isMonitor(const QByteArray &name, const QElapsedTimer &clock, int timeoutMs, bool *answered)
    {
        struct Query
        {
            bool done = false;
            bool found = false;
            bool monitor = false;
        } query;
        *answered = run(pa_context_get_source_info_by_name(
                            m_context, name.constData(),
                            [](pa_context *, const pa_source_info *info, int eol, void *data) {
                                auto *q = static_cast<Query *>(data);
                                if (info) {
                                    q->found = true;
                                    q->monitor = info->monitor_of_sink != PA_INVALID_INDEX;
                                }
                                if (eol != 0)
                                    q->done = true;
                            },
                            &query),
                        [&query] { return query.done; }, clock, timeoutMs);
        return !query.found || query.monitor;
    }

private:
    template <class Finished>
    bool run(pa_operation *operation, Finished finished, const QElapsedTimer &clock, int timeoutMs)
    {
        if (!operation)
            return false;
        const bool answered = runUntil(finished, clock, timeoutMs);
        if (!answered)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return answered;
    }

    template <class Finished>
    bool runUntil(Finished finished, const QElapsedTimer &clock, int timeoutMs)
    {
        while (!finished()) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
                return false;
            if (pa_mainloop_prepare(m_loop, int(left * 1000)) < 0 || pa_mainloop_poll(m_loop) < 0
                || pa_mainloop_dispatch(m_loop) < 0)
                return false;
        }
        return true;
    }

    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

} // namespace

ZorMicrophoneAnswer zorSoundServerMicrophone(const char *server, int timeoutMs)
{
    ZorMicrophoneAnswer answer;
    // Without libpulse there is no server to ask: the caller's "cannot tell".
    if (!zorLoadLazyLibrary(ZOR_LAZY_LIBRARY(pulse), nullptr))
        return answer;
    QElapsedTimer clock;
    clock.start();
    PulseSession session;
    if (!session.connect(server, clock, timeoutMs))
        return answer;
    const QByteArray name = session.defaultSourceName(clock, timeoutMs, &answer.answered);
    if (!answer.answered || name.isEmpty())
        return answer;
    const bool monitor = session.isMonitor(name, clock, timeoutMs, &answer.answered);
    if (answer.answered && !monitor)
        answer.source = name;
    return answer;
}
