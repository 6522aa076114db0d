#include "zormemoryutils.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

using namespace ZorMemoryDetail;

namespace {
struct Log
{
    int reliefs = 0;
    QStringList records; // "context phase"
};
Log g_log;
} // namespace

class TestZorMemoryUtils : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void burstRestartsDelayedReliefs();
    void emptyContextOnlyRelieves();
    void workerThreadCallIsForwarded();
    void realRecordFormat();
    void taskRunsOnAnotherThread();
};

void TestZorMemoryUtils::init()
{
    g_log = Log();
    setReliefActions({[] {
                          ++g_log.reliefs;
                          return quint64(0);
                      },
                      [](const QString &context, const QString &phase, quint64) {
                          g_log.records << context + ' ' + phase;
                      }});
}

void TestZorMemoryUtils::cleanup()
{
    for (ReliefTimer timer : {Immediate, Short, Long, Observation}) {
        if (isTimerActive(timer))
            fireTimer(timer);
    }
    setReliefActions(defaultReliefActions());
}

void TestZorMemoryUtils::burstRestartsDelayedReliefs()
{
    ScheduleMemoryPressureRelief("first");
    fireTimer(Immediate);
    ScheduleMemoryPressureRelief("second");
    QCOMPARE(pendingContext(Short), QString("second"));
    QCOMPARE(pendingContext(Observation), QString("second"));
    fireTimer(Immediate);
    fireTimer(Short);
    fireTimer(Long);
    fireTimer(Observation);
    QCOMPARE(g_log.records, QStringList({"first before_relief", "first after_0ms", "second before_relief",
                                         "second after_0ms", "second after_1000ms", "second after_5000ms",
                                         "second observation_after_60000ms"}));
    QCOMPARE(g_log.reliefs, 4);
}

void TestZorMemoryUtils::emptyContextOnlyRelieves()
{
    ScheduleMemoryPressureRelief();
    QVERIFY(isTimerActive(Immediate) && isTimerActive(Short) && isTimerActive(Long));
    QVERIFY(!isTimerActive(Observation));
    fireTimer(Immediate);
    fireTimer(Short);
    fireTimer(Long);
    QVERIFY(g_log.records.isEmpty());
    QCOMPARE(g_log.reliefs, 3);
}

void TestZorMemoryUtils::workerThreadCallIsForwarded()
{
    QThread *worker = QThread::create([] { ScheduleMemoryPressureRelief("worker"); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(g_log.records.isEmpty()); // nothing until the GUI loop runs
    ZOR_TRY_COMPARE(g_log.records.value(0), QString("worker before_relief"));
}

void TestZorMemoryUtils::realRecordFormat()
{
    setReliefActions(defaultReliefActions());
    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression("^\\[ZorMemoryUtils::LogMemorySnapshot\\] osVersion: .* context: ctx phase: manual "
                                            "physicalFootprintMB: [0-9.]+ residentMB: [0-9.]+ .* pressureRelievedMB: 0\\.00$"));
    LogMemorySnapshot("ctx");
}

void TestZorMemoryUtils::taskRunsOnAnotherThread()
{
    QAtomicPointer<QThread> ranOn(nullptr);
    RunTaskInNewThread([&ranOn] { ranOn.storeRelease(QThread::currentThread()); });
    ZOR_TRY_VERIFY(ranOn.loadAcquire() != nullptr);
    QVERIFY(ranOn.loadAcquire() != QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestZorMemoryUtils)
#include "test_zormemoryutils.moc"
