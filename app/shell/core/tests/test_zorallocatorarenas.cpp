// Worker threads share the allocator's arenas once the program's start-up
// steps have run: however many threads allocate and free at the same time
// (the recognition's pools start one a core), at most two arenas hold the
// heap, so memory one thread freed serves the next one instead of staying
// kept, a pool's worth per thread, through the rest of the program's life.

#include "zorstartup.h"

#include <QCoreApplication>
#include <QtTest>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The arenas glibc keeps: malloc_info writes one <heap nr="..."> per arena.
int arenaCount()
{
    char *text = nullptr;
    size_t length = 0;
    FILE *stream = open_memstream(&text, &length);
    if (!stream)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    int count = 0;
    for (const char *at = text; (at = std::strstr(at, "<heap nr=")); ++at)
        ++count;
    std::free(text);
    return count;
}

// Threads that each allocate and touch their blocks while all the others do,
// free them, and stay alive (as a pool's threads wait for the next task)
// until released.
class BusyThreads
{
public:
    BusyThreads(int threads, size_t blockBytes, int blocks)
    {
        for (int t = 0; t < threads; ++t) {
            m_threads.emplace_back([this, threads, blockBytes, blocks] {
                std::vector<char *> held;
                for (int b = 0; b < blocks; ++b) {
                    char *block = static_cast<char *>(std::malloc(blockBytes));
                    std::memset(block, b, blockBytes);
                    held.push_back(block);
                }
                std::unique_lock<std::mutex> lock(m_mutex);
                if (++m_allocated == threads)
                    m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_allocated == threads; });
                lock.unlock();
                for (char *block : held)
                    std::free(block);
                lock.lock();
                if (++m_freed == threads)
                    m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            });
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_freed == threads; });
    }
    ~BusyThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allocated = 0;
    int m_freed = 0;
    bool m_released = false;
    std::vector<std::thread> m_threads;
};

} // namespace

class TestZorAllocatorArenas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void threadsShareArenas_data();
    void threadsShareArenas();
};

void TestZorAllocatorArenas::threadsShareArenas_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<int>("blocks");
    QTest::newRow("a recognition pool: 16 threads of 64 KiB tensors") << 16 << 64 * 1024 << 32;
    QTest::newRow("a pool of a large machine: 64 threads of small objects") << 64 << 200 << 2000;
    QTest::newRow("encoder threads: 4 threads of 1 MiB frames") << 4 << 1024 * 1024 << 4;
}

void TestZorAllocatorArenas::threadsShareArenas()
{
    QFETCH(int, threads);
    QFETCH(int, blockBytes);
    QFETCH(int, blocks);
    const BusyThreads busy(threads, size_t(blockBytes), blocks);
    const int arenas = arenaCount();
    QVERIFY2(arenas > 0, "malloc_info gave no arenas");
    QVERIFY2(arenas <= 2, qPrintable(QStringLiteral("%1 arenas for %2 threads").arg(arenas).arg(threads)));
}

// The start-up steps come first, while this is the only thread, as in the
// program's main.
int main(int argc, char **argv)
{
    InitializeBeforeQApp(argc, argv);
    QCoreApplication app(argc, argv);
    TestZorAllocatorArenas test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorallocatorarenas.moc"
