// Where a call's time went (tests/support/zorcalltime.h): every way of
// waiting counts as blocked, running and waiting for a processor do not,
// the figures add up to the wall time, and the work of other threads of the
// process shows in its work.
#include "zorcalltime.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

qint64 threadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Works until this thread has had ms of processor time, however long the
// machine takes to give it.
void spin(int ms)
{
    const qint64 until = threadCpuMs() + ms;
    volatile unsigned sink = 0;
    while (threadCpuMs() < until)
        for (int i = 0; i < 10000; ++i)
            sink = sink + unsigned(i);
}

enum class Call { Sleep, ThreadWait, Child, Spin, CrowdedSpin, WorkerSpin };

// Three threads that spin on the core the caller is moved to: while they
// run, the caller waits for the processor most of the time.
class CrowdedCore
{
public:
    CrowdedCore()
    {
        sched_getaffinity(0, sizeof(m_saved), &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof(one), &one);
        for (int i = 0; i < 3; ++i)
            m_spinners.emplace_back([this] {
                volatile unsigned sink = 0;
                while (m_running)
                    sink = sink + 1;
            });
    }
    ~CrowdedCore()
    {
        m_running = false;
        for (std::thread &spinner : m_spinners)
            spinner.join();
        sched_setaffinity(0, sizeof(m_saved), &m_saved);
    }

private:
    cpu_set_t m_saved;
    std::atomic<bool> m_running{true};
    std::vector<std::thread> m_spinners;
};

} // namespace

Q_DECLARE_METATYPE(Call)

class TestZorCallTime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void figures_data();
    void figures();
    void otherProcess_data();
    void otherProcess();
};

void TestZorCallTime::figures_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("minBlockedMs");
    QTest::addColumn<int>("maxBlockedMs");
    QTest::addColumn<int>("minRunningMs");
    QTest::addColumn<int>("minQueuedMs");
    QTest::addColumn<int>("minWorkMs");
    // A wait counts as blocked however it is made; the processor time of
    // the call itself is small.
    QTest::newRow("asleep") << Call::Sleep << 290 << -1 << 0 << 0 << 0;
    QTest::newRow("waiting for another thread") << Call::ThreadWait << 290 << -1 << 0 << 0 << 0;
    QTest::newRow("waiting for a child process") << Call::Child << 290 << -1 << 0 << 0 << 0;
    // Work is running, not blocked.
    QTest::newRow("working") << Call::Spin << 0 << 50 << 290 << 0 << 290;
    // A core three other threads want: the wait for it is queued, not
    // blocked, as on a busy machine.
    QTest::newRow("working on a crowded core") << Call::CrowdedSpin << 0 << 50 << 190 << 200 << 190;
    // Another thread's work, waited for: blocked for the caller, work of the
    // process.
    QTest::newRow("waiting for a worker's work") << Call::WorkerSpin << 190 << -1 << 0 << 0 << 190;
}

void TestZorCallTime::figures()
{
    QFETCH(Call, call);
    QFETCH(int, minBlockedMs);
    QFETCH(int, maxBlockedMs);
    QFETCH(int, minRunningMs);
    QFETCH(int, minQueuedMs);
    QFETCH(int, minWorkMs);
    std::unique_ptr<CrowdedCore> crowded;
    if (call == Call::CrowdedSpin)
        crowded = std::make_unique<CrowdedCore>();
    ZorCallTime clock;
    switch (call) {
    case Call::Sleep:
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        break;
    case Call::ThreadWait: {
        std::mutex mutex;
        std::condition_variable done;
        bool ready = false;
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::lock_guard<std::mutex> lock(mutex);
            ready = true;
            done.notify_one();
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            done.wait(lock, [&] { return ready; });
        }
        other.join();
        break;
    }
    case Call::Child: {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
        QVERIFY(child.waitForFinished(60000));
        break;
    }
    case Call::Spin:
    case Call::CrowdedSpin:
        spin(call == Call::Spin ? 300 : 200);
        break;
    case Call::WorkerSpin: {
        std::thread worker([] { spin(200); });
        worker.join();
        break;
    }
    }
    const ZorCallTime::Spent spent = clock.spent();
    crowded.reset();
    const QByteArray text = spent.text().toUtf8();
    QVERIFY2(spent.readable, text.constData());
    QVERIFY2(spent.blockedMs >= minBlockedMs, text.constData());
    if (maxBlockedMs >= 0)
        QVERIFY2(spent.blockedMs <= maxBlockedMs, text.constData());
    QVERIFY2(spent.runningMs >= minRunningMs, text.constData());
    QVERIFY2(spent.queuedMs >= minQueuedMs, text.constData());
    QVERIFY2(spent.workMs >= minWorkMs, text.constData());
    QVERIFY2(spent.workMs >= spent.runningMs - 1, text.constData());
    // The parts add up to the wall time (each is rounded down on its own).
    QVERIFY2(qAbs(spent.runningMs + spent.queuedMs + spent.blockedMs - spent.wallMs) <= 2, text.constData());
    QCOMPARE(spent.ownMs(), spent.runningMs + spent.blockedMs);
}

void TestZorCallTime::otherProcess_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("busy");
    QTest::newRow("asleep") << "exec sleep 30" << false;
    QTest::newRow("working") << "while :; do :; done" << true;
}

// Of a program the test started: its main thread's account and the
// process's work, read while it runs.
void TestZorCallTime::otherProcess()
{
    QFETCH(QString, script);
    QFETCH(bool, busy);
    QProcess child;
    child.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    QVERIFY(child.waitForStarted(60000));
    const auto stop = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(60000);
    });
    ZorCallTime clock(child.processId());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const ZorCallTime::Spent spent = clock.spent();
    const QByteArray text = spent.text().toUtf8();
    QVERIFY2(spent.readable, text.constData());
    if (busy) {
        QVERIFY2(spent.runningMs + spent.queuedMs >= 250 && spent.blockedMs <= 50, text.constData());
        // Counted in clock ticks of 10 ms.
        QVERIFY2(spent.workMs >= spent.runningMs - 20, text.constData());
    } else {
        QVERIFY2(spent.runningMs <= 20 && spent.blockedMs >= 250 && spent.workMs <= 20, text.constData());
    }
}

QTEST_GUILESS_MAIN(TestZorCallTime)
#include "test_zorcalltime.moc"
