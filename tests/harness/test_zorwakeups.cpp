// The wake-up count of the rest tests (tests/support/zorwakeups_linux.h):
// the times a thread waited count, the processor taken from a running
// thread does not, a thread that came between the readings counts all of
// its own; and /proc gives a thread that slept five times five wake-ups.
#include "zorwakeups_linux.h"

#include <QtTest>

#include <chrono>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using ZorWakeUps::Switches;
using Reading = QHash<QString, Switches>;

Q_DECLARE_METATYPE(Reading)

class TestZorWakeUps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void between_data();
    void between();
    void sleepsAreCountedFromProc();
};

void TestZorWakeUps::between_data()
{
    QTest::addColumn<Reading>("before");
    QTest::addColumn<Reading>("after");
    QTest::addColumn<qint64>("woke");
    QTest::addColumn<QStringList>("lines");
    const QString gui = QStringLiteral("10 Zorbel");
    const QString worker = QStringLiteral("11 worker");
    QTest::newRow("waits counted") << Reading{{gui, {5, 2}}} << Reading{{gui, {8, 2}}} << qint64(3)
                                   << QStringList{"10 Zorbel: 3 (taken away 0)"};
    QTest::newRow("taken away only: no wake-up") << Reading{{gui, {5, 2}}} << Reading{{gui, {5, 9}}} << qint64(0)
                                                 << QStringList{"10 Zorbel: 0 (taken away 7)"};
    QTest::newRow("both") << Reading{{gui, {5, 2}}} << Reading{{gui, {6, 4}}} << qint64(1)
                          << QStringList{"10 Zorbel: 1 (taken away 2)"};
    QTest::newRow("quiet thread: no line") << Reading{{gui, {5, 2}}} << Reading{{gui, {5, 2}}} << qint64(0)
                                           << QStringList();
    QTest::newRow("thread come meanwhile counts all its own")
        << Reading{{gui, {5, 2}}} << Reading{{gui, {5, 2}}, {worker, {4, 1}}} << qint64(4)
        << QStringList{"11 worker: 4 (taken away 1)"};
    QTest::newRow("thread gone meanwhile is not known") << Reading{{gui, {5, 2}}, {worker, {4, 1}}}
                                                        << Reading{{gui, {7, 2}}} << qint64(2)
                                                        << QStringList{"10 Zorbel: 2 (taken away 0)"};
}

void TestZorWakeUps::between()
{
    QFETCH(Reading, before);
    QFETCH(Reading, after);
    QFETCH(qint64, woke);
    QFETCH(QStringList, lines);
    QStringList woken;
    QCOMPARE(ZorWakeUps::between(before, after, &woken), woke);
    woken.sort();
    QCOMPARE(woken, lines);
}

void TestZorWakeUps::sleepsAreCountedFromProc()
{
    qint64 tid = 0;
    std::atomic<bool> started{false};
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        tid = qint64(syscall(SYS_gettid));
        started = true;
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = true;
        while (done)
            std::this_thread::yield();
    });
    while (!started)
        std::this_thread::yield();
    const Reading before = ZorWakeUps::read(getpid());
    go = true;
    while (!done)
        std::this_thread::yield();
    const Reading after = ZorWakeUps::read(getpid());
    done = false;
    sleeper.join();
    QString key;
    for (const QString &thread : after.keys())
        if (thread.startsWith(QString::number(tid) + QLatin1Char(' ')))
            key = thread;
    QVERIFY2(!key.isEmpty(), qPrintable(QStringList(after.keys()).join(", ")));
    QVERIFY2(after.value(key).voluntary - before.value(key).voluntary >= 5,
             qPrintable(QStringLiteral("%1 waits").arg(after.value(key).voluntary - before.value(key).voluntary)));
}

QTEST_GUILESS_MAIN(TestZorWakeUps)
#include "test_zorwakeups.moc"
