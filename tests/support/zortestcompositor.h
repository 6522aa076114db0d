#pragma once

// A compositing manager (Debian's xcompmgr) for tests that compare a
// display with and without one. Started and stopped by this object through
// its own process id; stopped at destruction.

#include <QProcess>

#include <functional>

class ZorTestCompositor
{
public:
    ZorTestCompositor() = default;
    ~ZorTestCompositor();
    ZorTestCompositor(const ZorTestCompositor &) = delete;
    ZorTestCompositor &operator=(const ZorTestCompositor &) = delete;

    // Starts xcompmgr and waits until `running` answers true.
    bool start(const std::function<bool()> &running, int timeoutMs = 5000);
    // Stops it and waits until `running` answers false.
    bool stop(const std::function<bool()> &running, int timeoutMs = 5000);
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};
