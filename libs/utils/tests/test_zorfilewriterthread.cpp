// The writer thread's contract, over every way of asking: jobs run in the
// order posted and off the caller's thread; a newer job of a key replaces
// its waiting one; drop() leaves a running job and removes a waiting one;
// runNow() runs after the running job, on the caller's thread, and the
// key's waiting job never runs after it; waitUntilIdle() is bounded; the
// end runs what waits. A gate holds the writer's running job where a row
// needs it held, as a stalled disk would.

#include "zorfilewriterthread.h"
#include "zortesttime.h"

#include <QStringList>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class Gate
{
public:
    void hold()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool waitHeld(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_held; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};

class Record
{
public:
    void add(const QString &what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done << what;
    }
    QStringList done()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }

private:
    std::mutex m_mutex;
    QStringList m_done;
};

} // namespace

class TestZorFileWriterThread : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTheOrderAsked_data();
    void keepsTheOrderAsked();
    void theCallerNeverWaitsForAHeldJob();
};

void TestZorFileWriterThread::keepsTheOrderAsked_data()
{
    QTest::addColumn<QString>("asks");
    QTest::addColumn<QStringList>("expected");
    // Each ask: "post k v", "drop k", "now k v"; "held" first holds the
    // writer in a job of key "h" until every ask is made.
    QTest::newRow("keys in order") << "post a 1;post b 2;post c 3" << QStringList{"a1", "b2", "c3"};
    QTest::newRow("held: a newer job replaces the waiting one")
        << "held;post a 1;post b 2;post a 3" << QStringList{"h", "a3", "b2"};
    QTest::newRow("held: dropped") << "held;post a 1;post b 2;drop a" << QStringList{"h", "b2"};
    QTest::newRow("dropped while running runs on") << "held;drop h" << QStringList{"h"};
    QTest::newRow("held: now after the running one, the waiting one gone")
        << "held;post a 1;now a 2" << QStringList{"h", "now a2"};
    QTest::newRow("now, idle") << "now a 1;post a 2" << QStringList{"now a1", "a2"};
    QTest::newRow("held: now of the running key") << "held;now h 2" << QStringList{"h", "now h2"};
}

void TestZorFileWriterThread::keepsTheOrderAsked()
{
    QFETCH(QString, asks);
    QFETCH(QStringList, expected);
    Record record;
    Gate gate;
    const std::thread::id caller = std::this_thread::get_id();
    bool offTheCaller = true;
    std::thread nowThread;
    {
        ZorFileWriterThread writer(QStringLiteral("test"));
        bool held = false;
        for (const QString &ask : asks.split(QLatin1Char(';'))) {
            const QStringList parts = ask.split(QLatin1Char(' '));
            if (parts.at(0) == QLatin1String("held")) {
                held = true;
                writer.post(QStringLiteral("h"), [&] {
                    gate.hold();
                    record.add(QStringLiteral("h"));
                });
                QVERIFY(gate.waitHeld(zorTestCeiling(kZorTestWaitMs)));
            } else if (parts.at(0) == QLatin1String("post")) {
                const QString what = parts.at(1) + parts.at(2);
                writer.post(parts.at(1), [&, what] {
                    offTheCaller = offTheCaller && std::this_thread::get_id() != caller;
                    record.add(what);
                });
            } else if (parts.at(0) == QLatin1String("drop")) {
                writer.drop(parts.at(1));
            } else if (held) {
                // Held behind the running job: from a thread of the test's,
                // and the asks after it wait until it has started its wait.
                const QString key = parts.at(1);
                const QString what = QStringLiteral("now ") + key + parts.at(2);
                std::mutex started;
                std::condition_variable startedChanged;
                bool isStarted = false;
                nowThread = std::thread([&, key, what] {
                    {
                        std::lock_guard<std::mutex> lock(started);
                        isStarted = true;
                    }
                    startedChanged.notify_all();
                    writer.runNow(key, [&] { record.add(what); });
                });
                std::unique_lock<std::mutex> lock(started);
                startedChanged.wait(lock, [&] { return isStarted; });
                lock.unlock();
                // runNow drops the waiting job before it waits.
                QTRY_VERIFY(!writer.busy(key) || key == QLatin1String("h"));
            } else {
                writer.runNow(parts.at(1), [&] {
                    QVERIFY(std::this_thread::get_id() == caller);
                    record.add(QStringLiteral("now ") + parts.at(1) + parts.at(2));
                });
            }
        }
        gate.open();
        if (nowThread.joinable())
            nowThread.join();
        QVERIFY(writer.waitUntilIdle(zorTestCeiling(kZorTestWaitMs)));
    }
    QVERIFY(offTheCaller);
    QCOMPARE(record.done(), expected);
}

void TestZorFileWriterThread::theCallerNeverWaitsForAHeldJob()
{
    Gate gate;
    Record record;
    ZorFileWriterThread writer(QStringLiteral("test"));
    writer.post(QStringLiteral("a"), [&] { gate.hold(); });
    QVERIFY(gate.waitHeld(zorTestCeiling(kZorTestWaitMs)));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 1000; ++i)
        writer.post(QStringLiteral("b"), [&record, i] { record.add(QString::number(i)); });
    QVERIFY(writer.busy(QStringLiteral("a")));
    QVERIFY(!writer.waitUntilIdle(20));
    QVERIFY2(clock.elapsed() < zorTestCeiling(2000), "posting held the caller");
    gate.open();
    QVERIFY(writer.waitUntilIdle(zorTestCeiling(kZorTestWaitMs)));
    // One job per key waited: the last.
    QCOMPARE(record.done(), QStringList{QStringLiteral("999")});
}

QTEST_GUILESS_MAIN(TestZorFileWriterThread)
#include "test_zorfilewriterthread.moc"
