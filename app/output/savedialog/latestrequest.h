#pragma once

// One pending request between the GUI thread and a worker thread: a newer
// request replaces one the worker has not taken yet, and stopping wins over
// anything still pending.

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

template <class Request>
class ZorLatestRequest
{
public:
    void post(const Request &request)
    {
        QMutexLocker lock(&m_mutex);
        m_request = request;
        m_pending = true;
        m_wake.wakeAll();
    }

    void stop()
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        m_wake.wakeAll();
    }

    // Blocks until a request comes (true, request filled) or stop (false).
    bool take(Request &request)
    {
        QMutexLocker lock(&m_mutex);
        while (!m_pending && !m_stopped)
            m_wake.wait(&m_mutex);
        if (m_stopped)
            return false;
        request = m_request;
        m_request = Request();
        m_pending = false;
        return true;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    Request m_request;
    bool m_pending = false;
    bool m_stopped = false;
};
