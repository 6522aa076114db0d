#include "zortestcompositor.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > zorTestCeiling(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

} // namespace

ZorTestCompositor::~ZorTestCompositor()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(zorTestCeiling(2000))) {
            m_process.kill();
            m_process.waitForFinished(zorTestCeiling(2000));
        }
    }
}

bool ZorTestCompositor::start(const std::function<bool()> &running, int timeoutMs)
{
    m_process.setProgram(QStringLiteral("xcompmgr"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(zorTestCeiling(timeoutMs)))
        return false;
    return waitFor(running, timeoutMs);
}

bool ZorTestCompositor::stop(const std::function<bool()> &running, int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return !running();
    m_process.terminate();
    if (!m_process.waitForFinished(zorTestCeiling(timeoutMs))) {
        m_process.kill();
        m_process.waitForFinished(zorTestCeiling(timeoutMs));
    }
    return waitFor([&running] { return !running(); }, timeoutMs);
}
