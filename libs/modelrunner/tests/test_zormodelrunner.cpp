#include "zormodelrunner.h"
#include "zormodelscramble_p.h"
#include "zormodelrunnerthreads_p.h"
#include "zorlogcapture.h"
#include "zortestthreads.h"
#include "zortesttime.h"

#include <QtTest>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(ZORBEL_TEST_DATA_DIR "/") + name;
}

QByteArray readFixture(const QString &name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ZorModelTensor vectorInput(const QVector<float> &values)
{
    ZorModelTensor set;
    set.addData({ qint64(values.size()) }, values);
    return set;
}

ZorModelRunner::Params doublerCall(const QString &path)
{
    ZorModelRunner::Params params;
    params.modelPath = path;
    params.inputTensors = { vectorInput({ 1.f, 2.f, 3.f }) };
    return params;
}

const QString kCreating = QStringLiteral("Creating new ONNX Runtime session for model.");
const QString kCached = QStringLiteral("Using cached ONNX Runtime session.");
const QString kLoaded = QStringLiteral("Loaded model file.");

} // namespace

class TestZorModelRunner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runsTheModelOncePerSet();
    void keptWorkingMemoryServesTheNextRuns();
    void keptWorkingMemoryIsHandedBack_data();
    void keptWorkingMemoryIsHandedBack();
    void int64InputsReachTheModel();
    void outputsReadInPlace_data();
    void outputsReadInPlace();
    void readsRequestedMetadata();
    void metadataOnlyCall();
    void declaredOutputShapes();
    void callsFromManyThreads_data();
    void callsFromManyThreads();
    void cacheOffCreatesEverySession();
    void lruWithCapacityTwo();
    void touchedFileMakesANewSession();
    void sameBytesHitTheDataKey();
    void dataKeyFollowsTheBytes_data();
    void dataKeyFollowsTheBytes();
    void shrinkingTheCache();
    void cancel_data();
    void cancel();
    void descrambledModelRuns();
    void shortKeyLeavesBytesAsTheyAre();
    void descramble_data();
    void descramble();
    void failures_data();
    void failures();
    void logLinesKeepPathsPrivate();
    void threadCount_data();
    void threadCount();
    void sessionThreadsSleepWhenIdle();
    void backgroundThreadRunsLowOnAPoolOfItsOwn();
    void releasedSessionsLeaveTheCache();
    void foregroundDoesNotWaitForABackgroundSession();

private:
    QTemporaryDir m_dir;
};

void TestZorModelRunner::init()
{
    ZorModelRunner::setSessionCacheCount(0);
}

void TestZorModelRunner::cleanup()
{
    ZorModelRunner::setSessionCacheCount(0);
}

void TestZorModelRunner::runsTheModelOncePerSet()
{
    ZorModelRunner::Params params = doublerCall(fixture("doubler.onnx"));
    params.inputTensors.append(vectorInput({ 5.f }));
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QCOMPARE(result.outputTensors.size(), 2);
    QVector<qint64> shape;
    QVector<float> data;
    result.outputTensors.at(0).getFloatData(0, shape, data);
    QCOMPARE(shape, QVector<qint64>{ 3 });
    QCOMPARE(data, (QVector<float>{ 2.f, 4.f, 6.f }));
    result.outputTensors.at(1).getFloatData(0, shape, data);
    QCOMPARE(data, QVector<float>{ 10.f });
    QVERIFY(result.metadata.isEmpty());
}

// A series of runs that keeps the working memory between them, as a
// picture's tiles do, answers each run as a series that hands it back.
void TestZorModelRunner::keptWorkingMemoryServesTheNextRuns()
{
    ZorModelRunner::setSessionCacheCount(2);
    for (const bool keep : { true, true, false, true, false }) {
        for (const int length : { 10, 100000, 1000 }) {
            ZorModelRunner::Params params;
            params.modelData = readFixture("doubler.onnx");
            params.keepWorkingMemory = keep;
            params.inputTensors = { vectorInput(QVector<float>(length, float(length))) };
            QVector<qint64> shape;
            QVector<float> data;
            ZorModelRunner::getInstance()->inference(params).outputTensors.value(0).getFloatData(0, shape, data);
            QCOMPARE(data.size(), length);
            QCOMPARE(data.last(), 2.0f * float(length));
        }
    }
}

void TestZorModelRunner::keptWorkingMemoryIsHandedBack_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("cacheCount");
    QTest::addColumn<bool>("heldAfterTheCall");
    QTest::addColumn<QString>("handBackLine");
    QTest::newRow("cached session") << "doubler.onnx" << 2 << true << "sessions: 1";
    // Its session ended with the call, and its memory with it.
    QTest::newRow("uncached session") << "doubler.onnx" << 0 << false << "sessions: 0";
    QTest::newRow("integer input, no smallest run") << "three_inputs.onnx" << 2 << true << "No smallest input";
}

void TestZorModelRunner::keptWorkingMemoryIsHandedBack()
{
    QFETCH(QString, model);
    QFETCH(int, cacheCount);
    QFETCH(bool, heldAfterTheCall);
    QFETCH(QString, handBackLine);
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    runner->handBackWorkingMemory();
    QVERIFY(!runner->holdsWorkingMemory());
    ZorModelRunner::setSessionCacheCount(cacheCount);
    auto call = [&] {
        ZorModelRunner::Params params;
        params.modelPath = fixture(model);
        params.keepWorkingMemory = true;
        ZorModelTensor set = vectorInput({ 1.f, 2.f });
        if (model == "three_inputs.onnx") {
            set.addData({ 2 }, QVector<float>{ 10.f, 20.f });
            set.addData({ 3 }, QVector<qint64>{ 1, 2, 4 });
        }
        params.inputTensors = { set };
        return runner->inference(params).outputTensors.value(0).floatData.value(0);
    };
    const QVector<float> first = call();
    QCOMPARE(runner->holdsWorkingMemory(), heldAfterTheCall);
    ZorLogCapture capture;
    runner->handBackWorkingMemory();
    QCOMPARE(capture.count(handBackLine), 1);
    QVERIFY(!runner->holdsWorkingMemory());
    QCOMPARE(call(), first); // the session still answers after handing back
}

void TestZorModelRunner::int64InputsReachTheModel()
{
    ZorModelTensor set;
    set.addData({ 2 }, QVector<float>{ 1.f, 2.f });
    set.addData({ 2 }, QVector<float>{ 10.f, 20.f });
    set.addData({ 3 }, QVector<qint64>{ 1, 2, 4 });
    ZorModelRunner::Params params;
    params.modelPath = fixture("three_inputs.onnx");
    params.inputTensors = { set };
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QCOMPARE(result.outputTensors.size(), 1);
    QCOMPARE(result.outputTensors.first().count, 2);
    QCOMPARE(result.outputTensors.first().floatData.at(0), (QVector<float>{ 11.f, 22.f }));
    QCOMPARE(result.outputTensors.first().floatData.at(1), QVector<float>{ 7.f });
}

void TestZorModelRunner::outputsReadInPlace_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QVector<ZorModelTensor>>("inputs");
    QTest::addColumn<int>("runsBeforeCancel"); // 0: never cancelled
    QTest::addColumn<QString>("message");  // empty: no failure
    ZorModelTensor three;
    three.addData({ 2 }, QVector<float>{ 1.f, 2.f });
    three.addData({ 2 }, QVector<float>{ 10.f, 20.f });
    three.addData({ 3 }, QVector<qint64>{ 1, 2, 4 });
    const ZorModelTensor one = vectorInput({ 1.f, 2.f, 3.f }), large = vectorInput(QVector<float>(100000, 0.5f));
    QTest::newRow("one run") << "doubler.onnx" << QVector<ZorModelTensor>{ one } << 0 << QString();
    QTest::newRow("three runs, the large one between")
        << "doubler.onnx" << QVector<ZorModelTensor>{ one, large, vectorInput({ 7.f }) } << 0 << QString();
    QTest::newRow("two outputs") << "three_inputs.onnx" << QVector<ZorModelTensor>{ three, three } << 0 << QString();
    QTest::newRow("cancelled before the second run")
        << "doubler.onnx" << QVector<ZorModelTensor>{ one, large, one } << 1 << QString();
    QTest::newRow("integer output") << "int64_output.onnx" << QVector<ZorModelTensor>{ vectorInput({ 1.f }) } << 0
                                    << "Output tensor at index 0 is not float type.";
}

// A reader sees each run's outputs as the copying call gives them, run by
// run, and the result holds no copies.
void TestZorModelRunner::outputsReadInPlace()
{
    QFETCH(QString, model);
    QFETCH(QVector<ZorModelTensor>, inputs);
    QFETCH(int, runsBeforeCancel);
    QFETCH(QString, message);
    ZorModelRunner::setSessionCacheCount(2);
    ZorModelRunner::Params params;
    params.modelPath = fixture(model);
    params.inputTensors = inputs;
    QVector<ZorModelTensor> read;
    params.readOutputs = [&read](const QVector<ZorModelRunner::OutputView> &outputs) {
        ZorModelTensor set;
        for (const ZorModelRunner::OutputView &output : outputs)
            set.addData(output.shape, QVector<float>(output.values, output.values + output.count));
        read.append(set);
    };
    int asks = 0;
    // Asked once before the session and once before each run.
    params.cancelCallback = [&asks, runsBeforeCancel] {
        return runsBeforeCancel > 0 && ++asks == runsBeforeCancel + 2;
    };
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    if (!message.isEmpty()) {
        try {
            runner->inference(params);
            QFAIL("no exception");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QVERIFY(read.isEmpty());
        return;
    }
    const ZorModelRunner::Result result = runner->inference(params);
    QVERIFY(result.outputTensors.isEmpty());
    ZorModelRunner::Params copying = params;
    copying.readOutputs = nullptr;
    copying.cancelCallback = nullptr;
    const QVector<ZorModelTensor> copied = runner->inference(copying).outputTensors;
    QCOMPARE(read.size(), runsBeforeCancel > 0 ? runsBeforeCancel : inputs.size());
    for (int run = 0; run < read.size(); ++run) {
        QCOMPARE(read.at(run).count, copied.at(run).count);
        QCOMPARE(read.at(run).shapes, copied.at(run).shapes);
        QCOMPARE(read.at(run).floatData, copied.at(run).floatData);
    }
}

void TestZorModelRunner::readsRequestedMetadata()
{
    ZorModelRunner::Params params = doublerCall(fixture("doubler.onnx"));
    params.metadataKeys = QStringList{ "greeting", "absent", "unicode" };
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QCOMPARE(result.metadata.value("greeting"), QString("hello"));
    QVERIFY(result.metadata.contains("absent"));
    QCOMPARE(result.metadata.value("absent"), QString());
    QCOMPARE(result.metadata.value("unicode"), QString::fromUtf8("가나"));
}

void TestZorModelRunner::metadataOnlyCall()
{
    ZorLogCapture log;
    ZorModelRunner::Params params;
    params.modelData = readFixture("doubler.onnx");
    params.metadataKeys = QStringList{ "greeting" };
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QVERIFY(result.outputTensors.isEmpty());
    QCOMPARE(result.metadata.value("greeting"), QString("hello"));
    QVERIFY(log.first("Finished inference.").contains("wasCanceled: false"));
}

void TestZorModelRunner::declaredOutputShapes()
{
    ZorModelRunner::Params params;
    params.modelPath = fixture("three_inputs.onnx");
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QCOMPARE(result.declaredOutputShapes, (QVector<QVector<qint64>>{ { -1 }, {} }));
}

void TestZorModelRunner::callsFromManyThreads_data()
{
    QTest::addColumn<bool>("singleThreaded");
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("shared pool, bytes") << false << false;
    QTest::newRow("each on its own thread, bytes") << true << false;
    QTest::newRow("shared pool, file") << false << true;
    QTest::newRow("each on its own thread, file") << true << true;
}

// Runs of one cached session from several threads at once each get their
// own answer; the model is read once, by the call that makes the session,
// while the others wait for it.
void TestZorModelRunner::callsFromManyThreads()
{
    QFETCH(bool, singleThreaded);
    QFETCH(bool, fromFile);
    ZorModelRunner::setSessionCacheCount(2);
    ZorModelRunner::Params params;
    if (fromFile)
        params.modelPath = fixture("doubler.onnx");
    else
        params.modelData = readFixture("doubler.onnx");
    params.singleThreaded = singleThreaded;
    constexpr int kThreads = 8;
    constexpr int kCalls = 20;
    QVector<QVector<float>> answers(kThreads);
    std::vector<std::thread> threads;
    ZorLogCapture log;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int call = 0; call < kCalls; ++call) {
                ZorModelRunner::Params mine = params;
                mine.inputTensors = { vectorInput(QVector<float>(1000, float(t * kCalls + call))) };
                QVector<qint64> shape;
                QVector<float> data;
                ZorModelRunner::getInstance()->inference(mine).outputTensors.value(0).getFloatData(0, shape, data);
                answers[t].append(data.value(999));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        QCOMPARE(answers.at(t).size(), kCalls);
        for (int call = 0; call < kCalls; ++call)
            QCOMPARE(answers.at(t).at(call), 2.0f * float(t * kCalls + call));
    }
    QCOMPARE(log.count("Creating new ONNX Runtime session"), 1);
    QVERIFY(log.first("Creating new ONNX Runtime session").contains(
        singleThreaded ? "singleThreaded: true" : "singleThreaded: false"));
    QCOMPARE(log.count("Loaded model file."), fromFile ? 1 : 0);
}

void TestZorModelRunner::cacheOffCreatesEverySession()
{
    ZorLogCapture log;
    ZorModelRunner::getInstance()->inference(doublerCall(fixture("doubler.onnx")));
    ZorModelRunner::getInstance()->inference(doublerCall(fixture("doubler.onnx")));
    QCOMPARE(log.count(kCreating), 2);
    const QStringList lines = log.lines();
    for (const QString &line : lines) {
        if (line.contains(kCreating))
            QVERIFY2(line.contains("cacheEnabled: false"), qPrintable(line));
        if (line.contains("Finished inference."))
            QVERIFY2(line.contains("sessionUseCountBeforeReturn: 1"), qPrintable(line));
    }
}

void TestZorModelRunner::lruWithCapacityTwo()
{
    const QString a = m_dir.filePath("lru-a.onnx");
    const QString b = m_dir.filePath("lru-b.onnx");
    const QString c = m_dir.filePath("lru-c.onnx");
    for (const QString &path : { a, b, c })
        QVERIFY(QFile::copy(fixture("doubler.onnx"), path));
    ZorModelRunner::setSessionCacheCount(2);
    auto *runner = ZorModelRunner::getInstance();
    for (const QString &path : { a, b, a, c })
        runner->inference(doublerCall(path));

    ZorLogCapture log;
    runner->inference(doublerCall(a));
    QCOMPARE(log.count(kCached), 1);
    QCOMPARE(log.count(kLoaded), 0);
    QVERIFY(log.first("Finished inference.").contains("sessionUseCountBeforeReturn: 2"));
    log.clear();
    runner->inference(doublerCall(b)); // evicted by C
    QCOMPARE(log.count(kCreating), 1);
    QVERIFY(log.first(kCreating).contains("cacheEnabled: true"));
}

void TestZorModelRunner::touchedFileMakesANewSession()
{
    const QString a = m_dir.filePath("touch-a.onnx");
    QVERIFY(QFile::copy(fixture("doubler.onnx"), a));
    ZorModelRunner::setSessionCacheCount(2);
    auto *runner = ZorModelRunner::getInstance();
    runner->inference(doublerCall(a));
    QFile file(a);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    ZorLogCapture log;
    runner->inference(doublerCall(a));
    QCOMPARE(log.count(kCreating), 1);
    QCOMPARE(log.count(kLoaded), 1);
    QVERIFY(log.first("Finished inference.").contains("cachedSessionCount: 2"));
}

void TestZorModelRunner::sameBytesHitTheDataKey()
{
    ZorModelRunner::setSessionCacheCount(2);
    ZorModelRunner::Params params;
    params.modelData = readFixture("doubler.onnx");
    params.inputTensors = { vectorInput({ 1.f }) };
    auto *runner = ZorModelRunner::getInstance();
    runner->inference(params);
    ZorLogCapture log;
    runner->inference(params);
    // Bytes handed in before are neither read nor hashed again.
    QCOMPARE(log.count("Using cached ONNX Runtime session."), 1);
    QCOMPARE(log.count("after loading model data"), 0);
    QVERIFY(log.first("Using cached").contains("data:"));
}

void TestZorModelRunner::dataKeyFollowsTheBytes_data()
{
    QTest::addColumn<bool>("changeInPlace");
    QTest::addColumn<bool>("cached");
    QTest::newRow("same shared bytes") << false << true;
    QTest::newRow("bytes changed in place") << true << false;
}

// A cached data key is reused only for bytes whose content cannot have changed.
void TestZorModelRunner::dataKeyFollowsTheBytes()
{
    QFETCH(bool, changeInPlace);
    QFETCH(bool, cached);
    ZorModelRunner::setSessionCacheCount(2);
    ZorModelRunner::Params params;
    params.modelData = readFixture("doubler.onnx");
    params.inputTensors = { vectorInput({ 1.f }) };
    auto *runner = ZorModelRunner::getInstance();
    ZorLogCapture log;
    runner->inference(params);
    const QString firstKey = log.first(kCreating).section("cacheKey:", 1).section(' ', 1, 1);
    QVERIFY(firstKey.contains("data:"));
    if (changeInPlace)
        params.modelData.data()[params.modelData.size() - 1] ^= 0x01;
    log.clear();
    try {
        runner->inference(params);
    } catch (const std::exception &) {
        // A changed byte may leave no valid model; the key is what counts here.
    }
    QCOMPARE(log.count("Using cached ONNX Runtime session."), cached ? 1 : 0);
    if (!cached) {
        QCOMPARE(log.count(kCreating), 1);
        QVERIFY(!log.first(kCreating).contains(firstKey));
    }
}

void TestZorModelRunner::shrinkingTheCache()
{
    QStringList paths;
    for (const char *name : { "shrink-a.onnx", "shrink-b.onnx", "shrink-c.onnx" }) {
        paths << m_dir.filePath(name);
        QVERIFY(QFile::copy(fixture("doubler.onnx"), paths.last()));
    }
    auto *runner = ZorModelRunner::getInstance();
    ZorModelRunner::setSessionCacheCount(3);
    for (const QString &path : paths)
        runner->inference(doublerCall(path));
    ZorModelRunner::setSessionCacheCount(1);
    {
        ZorLogCapture log;
        runner->inference(doublerCall(paths.at(2))); // the most recently used stays
        QCOMPARE(log.count(kCached), 1);
        QVERIFY(log.first("Finished inference.").contains("cachedSessionCount: 1"));
    }
    ZorModelRunner::setSessionCacheCount(-3);
    ZorLogCapture log;
    runner->inference(doublerCall(paths.at(2)));
    QCOMPARE(log.count(kCreating), 1);
    QVERIFY(log.first("Finished inference.").contains("cachedSessionCount: 0"));
    QVERIFY(log.first("Starting inference.").contains("sessionCacheCount: 0"));
}

void TestZorModelRunner::cancel_data()
{
    QTest::addColumn<int>("cancelOnCall");
    QTest::addColumn<int>("outputSets");
    QTest::addColumn<bool>("metadataFilled");
    QTest::addColumn<QString>("finishedLine");
    QTest::newRow("at once") << 1 << 0 << false << QString();
    QTest::newRow("third ask") << 3 << 1 << true << "wasCanceled: true";
    QTest::newRow("never") << 0 << 3 << true << "wasCanceled: false";
}

void TestZorModelRunner::cancel()
{
    QFETCH(int, cancelOnCall);
    QFETCH(int, outputSets);
    QFETCH(bool, metadataFilled);
    QFETCH(QString, finishedLine);
    ZorModelRunner::Params params = doublerCall(fixture("doubler.onnx"));
    params.inputTensors = { vectorInput({ 1.f }), vectorInput({ 2.f }), vectorInput({ 3.f }) };
    params.metadataKeys = QStringList{ "greeting" };
    int calls = 0;
    params.cancelCallback = [&calls, cancelOnCall] { return ++calls == cancelOnCall; };
    ZorLogCapture log;
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QCOMPARE(result.outputTensors.size(), outputSets);
    QCOMPARE(result.metadata.contains("greeting"), metadataFilled);
    if (finishedLine.isEmpty()) {
        QCOMPARE(log.count("Finished inference."), 0);
        QCOMPARE(log.count("Inference canceled before session creation."), 1);
    } else {
        QVERIFY(log.first("Finished inference.").contains(finishedLine));
    }
}

void TestZorModelRunner::descrambledModelRuns()
{
    const QByteArray key("0123456789abcdef");
    QByteArray scrambled = readFixture("doubler.onnx");
    ZorModelRunnerDetail::descramble(scrambled, key); // XOR both ways
    ZorModelRunner::Params params = doublerCall(QString());
    params.modelData = scrambled;
    params.decryptKey = QString::fromLatin1(key);
    const QByteArray before = params.modelData;
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QCOMPARE(result.outputTensors.first().floatData.first(), (QVector<float>{ 2.f, 4.f, 6.f }));
    QCOMPARE(params.modelData, before);
}

void TestZorModelRunner::shortKeyLeavesBytesAsTheyAre()
{
    ZorModelRunner::Params params = doublerCall(fixture("doubler.onnx"));
    params.decryptKey = QStringLiteral("0123456789abcde");
    ZorLogCapture log;
    const auto result = ZorModelRunner::getInstance()->inference(params);
    QCOMPARE(log.count("Decrypting model data."), 1);
    QCOMPARE(result.outputTensors.size(), 1);
}

void TestZorModelRunner::descramble_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("changed");
    QTest::newRow("10 bytes, all") << 10 << 10;
    QTest::newRow("16384 bytes, all") << 16384 << 16384;
    QTest::newRow("20000 bytes, first 16 KiB") << 20000 << 16384;
    QTest::newRow("empty") << 0 << 0;
}

void TestZorModelRunner::descramble()
{
    QFETCH(int, size);
    QFETCH(int, changed);
    const QByteArray key("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16);
    const QByteArray plain(size, '\0');
    QByteArray bytes = plain;
    ZorModelRunnerDetail::descramble(bytes, key);
    for (int i = 0; i < size; ++i)
        QCOMPARE(bytes.at(i), i < changed ? key.at(i % 16) : '\0');
    ZorModelRunnerDetail::descramble(bytes, key);
    QCOMPARE(bytes, plain);
}

void TestZorModelRunner::failures_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<ZorModelTensor>("inputs");
    QTest::addColumn<QString>("message");

    ZorModelTensor twoOfThree;
    twoOfThree.addData({ 1 }, QVector<float>{ 1.f });
    twoOfThree.addData({ 1 }, QVector<float>{ 1.f });
    ZorModelTensor badType = twoOfThree;
    badType.addData({ 1 }, QVector<float>{ 1.f });
    badType.elementTypes[2] = 3;

    QTest::newRow("input count") << "three_inputs.onnx" << twoOfThree
                                 << "Model input count mismatch. Model expects 3 inputs, but got 2.";
    QTest::newRow("type code 3") << "three_inputs.onnx" << badType << "Input tensor at index 2 is empty.";
    QTest::newRow("int64 output") << "int64_output.onnx" << vectorInput({ 1.f })
                                  << "Output tensor at index 0 is not float type.";
    QTest::newRow("no model at all") << QString() << vectorInput({ 1.f }) << "Failed to open model file: ";
}

void TestZorModelRunner::failures()
{
    QFETCH(QString, model);
    QFETCH(ZorModelTensor, inputs);
    QFETCH(QString, message);
    ZorModelRunner::Params params;
    params.modelPath = model.isEmpty() ? QString() : fixture(model);
    params.inputTensors = { inputs };
    ZorLogCapture log;
    try {
        ZorModelRunner::getInstance()->inference(params);
        QFAIL("no exception");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QCOMPARE(log.count("[ZorModelRunner::inference] Inference failed:"), 1);
    QCOMPARE(log.count("Finished inference."), 0);
}

void TestZorModelRunner::logLinesKeepPathsPrivate()
{
    const QString path = m_dir.filePath("private-name.onnx");
    QVERIFY(QFile::copy(fixture("doubler.onnx"), path));
    ZorModelRunner::setSessionCacheCount(1);
    ZorLogCapture log;
    ZorModelRunner::getInstance()->inference(doublerCall(path));
    QVERIFY_EXCEPTION_THROWN(
        ZorModelRunner::getInstance()->inference(doublerCall(QString(path).replace("private-name", "missing"))),
        std::runtime_error);
    QVERIFY(!log.lines().isEmpty());
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains("private-name") && !line.contains("missing.onnx"), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestZorModelRunner)
#include "test_zormodelrunner.moc"

void TestZorModelRunner::threadCount_data()
{
    QTest::addColumn<int>("cpus");
    QTest::addColumn<QByteArray>("limit");
    QTest::addColumn<int>("expected");
    cpu_set_t allowed;
    QCOMPARE(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    const int all = CPU_COUNT(&allowed);
    QTest::newRow("pinned to one CPU") << 1 << QByteArray() << 1;
    QTest::newRow("all CPUs") << all << QByteArray() << all;
    QTest::newRow("limit below the CPUs") << all << QByteArray("1") << 1;
    QTest::newRow("limit above the CPUs") << 1 << QByteArray("64") << 1;
    QTest::newRow("zero is no limit") << all << QByteArray("0") << all;
    QTest::newRow("negative is no limit") << all << QByteArray("-2") << all;
    QTest::newRow("text is no limit") << all << QByteArray("many") << all;
}

void TestZorModelRunner::threadCount()
{
    QFETCH(int, cpus);
    QFETCH(QByteArray, limit);
    QFETCH(int, expected);
    cpu_set_t saved;
    QCOMPARE(sched_getaffinity(0, sizeof(saved), &saved), 0);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (int cpu = 0, added = 0; cpu < CPU_SETSIZE && added < cpus; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &narrowed);
            ++added;
        }
    }
    QCOMPARE(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
    if (limit.isNull())
        qunsetenv("ZORBEL_OCR_THREADS");
    else
        qputenv("ZORBEL_OCR_THREADS", limit);
    const int count = zorModelRunnerThreadCount();
    QCOMPARE(ZorModelRunner::threadCount(), count);
    qunsetenv("ZORBEL_OCR_THREADS");
    QCOMPARE(sched_setaffinity(0, sizeof(saved), &saved), 0);
    QCOMPARE(count, expected);
}

// A background thread gets the processor only when nothing else wants it,
// uses two threads at most, and its session's pool runs at its priority;
// other threads keep their count.
// Both pools a session may have wait for work asleep: spinning workers
// burn processor time while a run waits for its slowest thread.
void TestZorModelRunner::sessionThreadsSleepWhenIdle()
{
    QMap<QByteArray, QByteArray> options;
    for (const auto &[key, value] : zorSessionWaitOptions())
        options.insert(key, value);
    QCOMPARE(options.value("session.intra_op.allow_spinning"), QByteArray("0"));
    QCOMPARE(options.value("session.inter_op.allow_spinning"), QByteArray("0"));
}

void TestZorModelRunner::backgroundThreadRunsLowOnAPoolOfItsOwn()
{
    ZorModelRunner::setSessionCacheCount(2);
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    runner->inference(doublerCall(fixture("doubler.onnx"))); // the shared pool exists before
    const QHash<int, ZorTestThreads::ThreadState> before = ZorTestThreads::states();
    int nice = 0, policy = -1, threads = 0;
    bool ran = false;
    std::thread background([&] {
        ZorModelRunner::makeThisThreadBackground();
        nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
        policy = sched_getscheduler(0);
        threads = ZorModelRunner::threadCount();
        ran = !runner->inference(doublerCall(fixture("doubler.onnx"))).outputTensors.isEmpty();
    });
    background.join();
    QVERIFY(ran);
    QCOMPARE(nice, 19);
    QCOMPARE(policy, SCHED_IDLE);
    QCOMPARE(threads, qMin(ZorModelRunner::kBackgroundThreads, zorModelRunnerThreadCount()));
    QCOMPARE(ZorModelRunner::threadCount(), zorModelRunnerThreadCount());
    QVERIFY(!ZorModelRunner::isBackgroundThread());
    // The background session's own pool: its threads beside the caller, all
    // at the caller's priority.
    QStringList started;
    const QHash<int, ZorTestThreads::ThreadState> after = ZorTestThreads::states();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            started << QStringLiteral("nice %1 policy %2").arg(it.value().nice).arg(it.value().policy);
    }
    QStringList expected;
    for (int i = 1; i < threads; ++i)
        expected << QStringLiteral("nice 19 policy %1").arg(SCHED_IDLE);
    QCOMPARE(started, expected);
    QCOMPARE(runner->cachedSessionCount(), 2);
}

// A background thread of the lowest priority making a session on a core a
// busy neighbour keeps to itself gets next to no time there; a foreground
// call meanwhile does not wait for it.
void TestZorModelRunner::foregroundDoesNotWaitForABackgroundSession()
{
    if (!QFileInfo::exists(QStringLiteral(ZORBEL_TEST_LARGE_MODEL)))
        QSKIP("the recognition model of npm is not installed");
    ZorModelRunner::setSessionCacheCount(4);
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    const ZorModelRunner::Params foreground = doublerCall(fixture("doubler.onnx"));
    runner->inference(foreground);
    qint64 alone = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        runner->inference(foreground);
        alone = std::min(alone, timer.elapsed());
    }

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    QVERIFY(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
    int core = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            core = cpu;
    }
    QVERIFY(core >= 0);
    const auto onTheCore = [core] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof one, &one);
    };
    std::atomic<bool> busy{true};
    std::thread neighbour([&] {
        onTheCore();
        while (busy) {
        }
    });
    ZorLogCapture log;
    std::atomic<bool> backgroundDone{false};
    std::thread background([&] {
        onTheCore();
        ZorModelRunner::makeThisThreadBackground();
        ZorModelRunner::Params params;
        params.modelPath = QStringLiteral(ZORBEL_TEST_LARGE_MODEL);
        runner->inference(params);
        backgroundDone = true;
    });
    const auto stop = qScopeGuard([&] {
        busy = false;
        neighbour.join();
        background.join();
    });
    ZOR_TRY_VERIFY_WITH_TIMEOUT(log.count(kCreating) == 1, 20000);

    // The background session takes minutes of the core's leftovers: a
    // foreground call that waited for it returns after it, one that did not
    // returns while it is still being made, however busy the machine.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!runner->inference(foreground).outputTensors.isEmpty());
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(!backgroundDone,
             qPrintable(QStringLiteral("the foreground call took %1 ms (%2 ms alone) and returned after the "
                                       "background session was made")
                            .arg(elapsed)
                            .arg(alone)));
}

void TestZorModelRunner::releasedSessionsLeaveTheCache()
{
    ZorModelRunner::setSessionCacheCount(4);
    ZorModelRunner *runner = ZorModelRunner::getInstance();
    ZorModelRunner::Params kept = doublerCall(fixture("doubler.onnx"));
    kept.keepWorkingMemory = true;
    runner->inference(kept);
    ZorModelRunner::Params single = doublerCall(fixture("doubler.onnx"));
    single.singleThreaded = true;
    runner->inference(single);
    QCOMPARE(runner->cachedSessionCount(), 2);
    QVERIFY(runner->holdsWorkingMemory());
    runner->releaseSessions();
    QCOMPARE(runner->cachedSessionCount(), 0);
    QVERIFY(!runner->holdsWorkingMemory());
    // The next call makes its session again.
    ZorLogCapture capture;
    QCOMPARE(runner->inference(doublerCall(fixture("doubler.onnx"))).outputTensors.size(), 1);
    QCOMPARE(capture.count("Creating new ONNX Runtime session"), 1);
    QCOMPARE(runner->cachedSessionCount(), 1);
}
