#include "zormodelrunner.h"
#include "zortestthreads.h"

#include <QtTest>

#include <thread>

namespace {

ZorModelRunner::Params doublerCall()
{
    ZorModelRunner::Params params;
    params.modelPath = QStringLiteral(ZORBEL_TEST_DATA_DIR "/doubler.onnx");
    ZorModelTensor set;
    set.addData({ 3 }, QVector<float>{ 1.f, 2.f, 3.f });
    params.inputTensors = { set };
    return params;
}

bool runOn(bool background)
{
    bool ran = false;
    std::thread caller([&] {
        if (background)
            ZorModelRunner::makeThisThreadBackground();
        ran = !ZorModelRunner::getInstance()->inference(doublerCall()).outputTensors.isEmpty();
    });
    caller.join();
    return ran;
}

int threadCount()
{
    return ZorTestThreads::states().size();
}

} // namespace

// The runtime's threads live as long as the sessions that use them: once the
// last session is released the process is back to the threads it had before
// any model ran.
class TestZorModelRunnerThreads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void threadsEndWithTheLastSession_data();
    void threadsEndWithTheLastSession();

private:
    int m_idleThreads = 0;
};

void TestZorModelRunnerThreads::initTestCase()
{
    // Pools of several threads, whatever the machine.
    qputenv("ZORBEL_OCR_THREADS", "4");
    m_idleThreads = threadCount();
    ZorModelRunner::setSessionCacheCount(4);
}

void TestZorModelRunnerThreads::threadsEndWithTheLastSession_data()
{
    QTest::addColumn<bool>("foreground");
    QTest::addColumn<bool>("background");
    QTest::newRow("background") << false << true;
    QTest::newRow("foreground") << true << false;
    QTest::newRow("both") << true << true;
    QTest::newRow("background again") << false << true;
}

void TestZorModelRunnerThreads::threadsEndWithTheLastSession()
{
    QFETCH(bool, foreground);
    QFETCH(bool, background);
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    if (foreground)
        QVERIFY(runOn(false));
    if (background)
        QVERIFY(runOn(true));
    QVERIFY(runner->cachedSessionCount() > 0);
    QVERIFY(threadCount() > m_idleThreads); // the cached sessions' pools
    runner->releaseSessions();
    QCOMPARE(runner->cachedSessionCount(), 0);
    QTRY_COMPARE(threadCount(), m_idleThreads);
}

QTEST_GUILESS_MAIN(TestZorModelRunnerThreads)
#include "test_zormodelrunnerthreads.moc"
