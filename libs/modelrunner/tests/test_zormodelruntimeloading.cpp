// The model runtime is not mapped until the first model run, which loads it;
// a runtime that cannot be found fails the run with a message that names it,
// and the program carries on. Its threads and its pages live as long as the
// sessions that use them.

#include "zormodelrunner.h"
#include "zortestthreads.h"
#include "zortesttime.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

constexpr const char *kRunWithoutRuntime = "--run-without-runtime";

bool runtimeMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libonnxruntime.so");
}

ZorModelRunner::Params doublerCall()
{
    ZorModelRunner::Params params;
    params.modelPath = QStringLiteral(ZORBEL_TEST_DATA_DIR "/doubler.onnx");
    ZorModelTensor set;
    set.addData({3}, QVector<float>{1.f, 2.f, 3.f});
    params.inputTensors = {set};
    return params;
}

// A run on a thread of its own, background or not, which ends with it.
ZorModelRunner::Result runOnThread(bool background)
{
    ZorModelRunner::Result result;
    std::thread caller([&] {
        if (background)
            ZorModelRunner::makeThisThreadBackground();
        result = ZorModelRunner::getInstance()->inference(doublerCall());
    });
    caller.join();
    return result;
}

int threadCount()
{
    return ZorTestThreads::states().size();
}

// In the child started by missingRuntimeFailsTheRun: one run, its message on
// standard output.
int runWithoutRuntime()
{
    try {
        ZorModelRunner::getInstance()->inference(doublerCall());
        std::puts("the run succeeded");
    } catch (const std::exception &e) {
        std::printf("failed: %s\n", e.what());
    }
    // A second run meets the same reason, not a crash.
    try {
        ZorModelRunner::getInstance()->inference(doublerCall());
    } catch (const std::exception &e) {
        std::printf("again: %s\n", e.what());
    }
    return 0;
}

} // namespace

class TestZorModelRuntimeLoading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runtimeIsUnloadedWithTheLastSession();
    void threadsEndWithTheLastSession_data();
    void threadsEndWithTheLastSession();
    // Last of those that run models: a run on this thread keeps the runtime
    // mapped while the thread lives.
    void runtimeIsLoadedByTheFirstRun();
    void missingRuntimeFailsTheRun_data();
    void missingRuntimeFailsTheRun();

private:
    int m_idleThreads = 0;
};

void TestZorModelRuntimeLoading::initTestCase()
{
    // Pools of several threads, whatever the machine.
    qputenv("ZORBEL_OCR_THREADS", "4");
    m_idleThreads = threadCount();
}

void TestZorModelRuntimeLoading::runtimeIsLoadedByTheFirstRun()
{
    QVERIFY2(!runtimeMapped(), "the runtime is mapped before any run");
    const ZorModelRunner::Result result = ZorModelRunner::getInstance()->inference(doublerCall());
    QVERIFY(runtimeMapped());
    QCOMPARE(result.outputTensors.size(), 1);
}

// Released sessions take the runtime's pages and its own data along, once
// the threads that ran them have ended; the next run loads it again.
void TestZorModelRuntimeLoading::runtimeIsUnloadedWithTheLastSession()
{
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    ZorModelRunner::setSessionCacheCount(2);
    for (int round = 0; round < 2; ++round) {
        const ZorModelRunner::Result result = runOnThread(false);
        QVector<qint64> shape;
        QVector<float> data;
        result.outputTensors.value(0).getFloatData(0, shape, data);
        QCOMPARE(data, (QVector<float>{2.f, 4.f, 6.f}));
        QCOMPARE(runner->cachedSessionCount(), 1);
        QVERIFY(runtimeMapped());
        std::thread([&] { runner->releaseSessions(); }).join();
        QVERIFY2(!runtimeMapped(), "the runtime stays mapped after the last session");
    }
    ZorModelRunner::setSessionCacheCount(0);
}

void TestZorModelRuntimeLoading::threadsEndWithTheLastSession_data()
{
    QTest::addColumn<bool>("foreground");
    QTest::addColumn<bool>("background");
    QTest::newRow("background") << false << true;
    QTest::newRow("foreground") << true << false;
    QTest::newRow("both") << true << true;
    QTest::newRow("background again") << false << true;
}

// Once the last session is released the process is back to the threads it
// had before any model ran: the runtime's pools and its own thread end too.
void TestZorModelRuntimeLoading::threadsEndWithTheLastSession()
{
    QFETCH(bool, foreground);
    QFETCH(bool, background);
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    ZorModelRunner::setSessionCacheCount(4);
    if (foreground)
        QCOMPARE(runOnThread(false).outputTensors.size(), 1);
    if (background)
        QCOMPARE(runOnThread(true).outputTensors.size(), 1);
    QVERIFY(runner->cachedSessionCount() > 0);
    // A foreground session's pool has threads of its own; a background one
    // runs on its caller's thread, so there may be nothing to count.
    if (foreground)
        QVERIFY(threadCount() > m_idleThreads);
    std::thread([&] { runner->releaseSessions(); }).join();
    QCOMPARE(runner->cachedSessionCount(), 0);
    ZOR_TRY_COMPARE(threadCount(), m_idleThreads);
    ZorModelRunner::setSessionCacheCount(0);
}

// The runner's library alone in a folder, found first: no runtime beside it.
// A runtime elsewhere on the search path (another package's, one in
// LD_LIBRARY_PATH) is not the one this build ships, and is not taken.
void TestZorModelRuntimeLoading::missingRuntimeFailsTheRun_data()
{
    QTest::addColumn<bool>("runtimeOnSearchPath");
    QTest::newRow("nowhere") << false;
    QTest::newRow("only on the search path") << true;
}

void TestZorModelRuntimeLoading::missingRuntimeFailsTheRun()
{
    QFETCH(bool, runtimeOnSearchPath);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    QVERIFY(QFile::copy(QStringLiteral(ZORBEL_MODEL_RUNNER_LIBRARY), folder.filePath(QStringLiteral("libZorModelRunner.so.0"))));
    QString searchPath = folder.path();
    if (runtimeOnSearchPath) {
        const QString runtime = QFileInfo(QStringLiteral(ZORBEL_MODEL_RUNNER_LIBRARY)).dir().filePath(QStringLiteral("libonnxruntime.so.1"));
        QVERIFY2(QFile::copy(runtime, elsewhere.filePath(QStringLiteral("libonnxruntime.so.1"))), qPrintable(runtime));
        searchPath += QLatin1Char(':') + elsewhere.path();
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), searchPath);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRunWithoutRuntime)});
    QVERIFY(child.waitForFinished(zorTestCeiling(30000)));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString reason = QStringLiteral("The model runtime (libonnxruntime.so.1) could not be loaded");
    QVERIFY2(output.contains(QStringLiteral("failed: ") + reason), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("again: ") + reason), qPrintable(output));
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], kRunWithoutRuntime) == 0)
        return runWithoutRuntime();
    QCoreApplication app(argc, argv);
    TestZorModelRuntimeLoading test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zormodelruntimeloading.moc"
