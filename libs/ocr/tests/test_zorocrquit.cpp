// The quit never waits long on a reading: a background reading that a busy
// machine starves (its thread runs at the lowest priority; here it shares
// its one core with a thread that never rests) keeps ZorOcrObject::shutdown()
// no longer than its bound. A process of its own: the runners shut down once
// a process.
#include "zorlogcapture.h"
#include "zorocrimage_p.h"
#include "zorocrobject.h"
#include "zorocrrunner_p.h"
#include "zorocrtesttext.h"
#include "zortesttime.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <sched.h>

using namespace ZorOcr;

class TestZorOcrQuit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shutdownLeavesAStarvedReading();
};

void TestZorOcrQuit::shutdownLeavesAStarvedReading()
{
    // One core for this thread and every thread it starts from here on.
    cpu_set_t allowed;
    QCOMPARE(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed))
        ++core;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    QCOMPARE(sched_setaffinity(0, sizeof(one), &one), 0);
    std::atomic<bool> busy{ true };
    std::thread load([&busy] {
        while (busy.load(std::memory_order_relaxed)) {
        }
    });
    const auto stopLoad = qScopeGuard([&] {
        busy = false;
        load.join();
    });

    ZorLogCapture log;
    const ModelParams files = getModelParams(QStringLiteral("en-us"));
    ZorOcrRunner::Params task;
    QImage picture(640, 240, QImage::Format_RGB888);
    picture.fill(Qt::white);
    task.image = toCVMat(picture);
    task.pixels = picture;
    task.params.lang = QStringLiteral("en-us");
    task.params.background = true;
    task.params.detParams.modelPath = ZorOcrTestText::modelPath(files.detModelFileName);
    task.params.recParams.modelPath = ZorOcrTestText::modelPath(files.recModelFileName);
    task.mode = DetLayoutRec;
    QVERIFY(!ZorOcrRunner::backgroundInstance()->submitTask(task).isEmpty());
    // The reading in the step no check stops: its model's session being made.
    QVERIFY(zorWaitFor([&] { return log.count(QStringLiteral("Creating new ONNX Runtime session")) > 0; }, 30000,
                       QStringLiteral("the background reading to make its first session")));

    QElapsedTimer clock;
    clock.start();
    std::future<bool> quit = std::async(std::launch::async, [] { return ZorOcrObject::shutdown(); });
    const bool returned = quit.wait_for(std::chrono::milliseconds(zorTestCeiling(5000))) == std::future_status::ready;
    const qint64 waited = clock.elapsed();
    // The core free again, the reading stops at its next check.
    busy = false;
    quit.wait();
    QVERIFY2(returned, qPrintable(QStringLiteral("shutdown() still waited for the starved reading after %1 ms").arg(waited)));
    QVERIFY2(!quit.get(), "the reading ended before shutdown() returned: it was not held");
    ZOR_TRY_VERIFY(!ZorOcrRunner::backgroundInstance()->isRunning());
}

QTEST_GUILESS_MAIN(TestZorOcrQuit)
#include "test_zorocrquit.moc"
