#include "zorfilewriterthread.h"

#include <chrono>

#include <pthread.h>

ZorFileWriterThread::ZorFileWriterThread(const QString &name)
{
    m_thread = std::thread([this] { loop(); });
    pthread_setname_np(m_thread.native_handle(), name.left(15).toUtf8().constData());
}

ZorFileWriterThread::~ZorFileWriterThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ZorFileWriterThread::post(const QString &key, std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool replaced = false;
        for (Job &waiting : m_waiting) {
            if (waiting.key == key) {
                waiting.run = std::move(job);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            m_waiting.push_back({key, std::move(job)});
    }
    m_changed.notify_all();
}

void ZorFileWriterThread::drop(const QString &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->key == key) {
            m_waiting.erase(it);
            break;
        }
    }
    m_changed.notify_all();
}

bool ZorFileWriterThread::busy(const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running && m_runningKey == key)
        return true;
    for (const Job &waiting : m_waiting) {
        if (waiting.key == key)
            return true;
    }
    return false;
}

bool ZorFileWriterThread::waitUntilIdle(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto idle = [this] { return m_waiting.empty() && !m_running; };
    if (ms < 0) {
        m_changed.wait(lock, idle);
        return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), idle);
}

void ZorFileWriterThread::runNow(const QString &key, const std::function<void()> &job)
{
    drop(key);
    std::lock_guard<std::mutex> writing(m_writing);
    job();
}

void ZorFileWriterThread::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = true;
        m_runningKey = job.key;
        lock.unlock();
        {
            std::lock_guard<std::mutex> writing(m_writing);
            job.run();
        }
        job.run = nullptr;
        lock.lock();
        m_running = false;
        m_runningKey.clear();
        m_changed.notify_all();
    }
}
