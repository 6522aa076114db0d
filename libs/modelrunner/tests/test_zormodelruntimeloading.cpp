// The model runtime is not mapped until the first model run, which loads it;
// a runtime that cannot be found fails the run with a message that names it,
// and the program carries on.

#include "zormodelrunner.h"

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
    void runtimeIsUnloadedWithTheLastSession();
    void runtimeIsLoadedByTheFirstRun();
    void missingRuntimeFailsTheRun();
};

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
        ZorModelRunner::Result result;
        std::thread([&] { result = runner->inference(doublerCall()); }).join();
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

// The runner's library alone in a folder, found first: no runtime beside it
// nor on the search path.
void TestZorModelRuntimeLoading::missingRuntimeFailsTheRun()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::copy(QStringLiteral(ZORBEL_MODEL_RUNNER_LIBRARY), folder.filePath(QStringLiteral("libZorModelRunner.so.0"))));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRunWithoutRuntime)});
    QVERIFY(child.waitForFinished(30000));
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
