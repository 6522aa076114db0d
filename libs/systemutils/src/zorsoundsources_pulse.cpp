#include "zorsoundsources_pulse_p.h"

#include <pulse/pulseaudio.h>

#include "zorlazylibrary.h"

#include <QElapsedTimer>

// libpulse is loaded with the first sound server asked (libs/systemutils/CMakeLists.txt).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(pulse);

namespace {

struct SourceQuery
{
    bool done = false;
    int count = 0;
};

void onSource(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *query = static_cast<SourceQuery *>(data);
    if (eol != 0) {
        query->done = true;
        return;
    }
    if (info)
        ++query->count;
}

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

    int sourceCount(const QElapsedTimer &clock, int timeoutMs)
    {
        SourceQuery query;
        pa_operation *operation = pa_context_get_source_info_list(m_context, onSource, &query);
        if (!operation)
            return -1;
        const bool answered = runUntil([&query] { return query.done; }, clock, timeoutMs);
        if (!answered)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return answered ? query.count : -1;
    }

private:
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

int zorSoundServerSourceCount(const char *server, int timeoutMs)
{
    // Without libpulse there is no server to ask: the caller's "cannot tell".
    if (!zorLoadLazyLibrary(ZOR_LAZY_LIBRARY(pulse), nullptr))
        return -1;
    QElapsedTimer clock;
    clock.start();
    PulseSession session;
    if (!session.connect(server, clock, timeoutMs))
        return -1;
    return session.sourceCount(clock, timeoutMs);
}
