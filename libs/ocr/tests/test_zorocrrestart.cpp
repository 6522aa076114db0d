// A request never waits for the runner's thread that is ending: the
// background runner's thread ends once its models went, and a busy machine
// may starve that end for as long as it likes (the thread runs at the
// lowest priority; here it is held in its end). A request that comes
// meanwhile is queued at once and read by the thread started after it.
#include "zorlogcapture.h"
#include "zorocrimage_p.h"
#include "zorocrrunner_p.h"
#include "zorocrtesttext.h"
#include "zortesttime.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>

using namespace ZorOcr;

class TestZorOcrRestart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestWhileTheThreadEnds();
};

namespace {

// A plain picture: its reading finds no text, and the picture of the
// reading before is not answered from it.
ZorOcrRunner::Params backgroundTask(const QColor &colour)
{
    const ModelParams files = getModelParams(QStringLiteral("en-us"));
    ZorOcrRunner::Params task;
    task.pixels = QImage(640, 240, QImage::Format_RGB888);
    task.pixels.fill(colour);
    task.image = toCVMat(task.pixels);
    task.params.lang = QStringLiteral("en-us");
    task.params.background = true;
    task.params.detParams.modelPath = ZorOcrTestText::modelPath(files.detModelFileName);
    task.params.recParams.modelPath = ZorOcrTestText::modelPath(files.recModelFileName);
    task.mode = DetLayoutRec;
    return task;
}

} // namespace

void TestZorOcrRestart::requestWhileTheThreadEnds()
{
    // The models go, and with them the thread, soon after a reading.
    ZorOcrRunner::setReleaseModelsDelayForTests(100);
    ZorOcrRunner *runner = ZorOcrRunner::backgroundInstance();
    QSignalSpy read(runner, &ZorOcrRunner::sigDetLayoutRecFinished);
    // The thread's first end is held, in the thread, until the test lets it go
    // on or a ceiling has passed.
    QSemaphore ending, goOn;
    std::atomic<bool> heldOnce{ false }, gaveUp{ false };
    const QMetaObject::Connection hold = connect(runner, &QThread::finished, this, [&] {
        if (heldOnce.exchange(true))
            return;
        ending.release();
        gaveUp = !goOn.tryAcquire(1, zorTestCeiling(5000));
    }, Qt::DirectConnection);
    const auto letGo = qScopeGuard([&] {
        goOn.release();
        disconnect(hold);
        ZorOcrRunner::setReleaseModelsDelayForTests(0);
    });
    const QString first = runner->submitTask(backgroundTask(Qt::white));
    QVERIFY(!first.isEmpty());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 60000);
    QVERIFY(zorWaitFor([&] { return ending.available() > 0; }, 60000,
                       QStringLiteral("the background thread to end once its models went")));

    QElapsedTimer clock;
    clock.start();
    const QString next = runner->submitTask(backgroundTask(Qt::lightGray));
    const qint64 submitMs = clock.elapsed();
    QVERIFY2(!gaveUp, qPrintable(QStringLiteral("submitTask() waited %1 ms for the thread that was ending").arg(submitMs)));
    QVERIFY(!next.isEmpty());
    goOn.release();
    // The thread started after the old one ended reads it.
    ZOR_TRY_COMPARE_WITH_TIMEOUT(read.size(), 2, 60000);
    QCOMPARE(read.at(1).at(0).toString(), next);
}

QTEST_GUILESS_MAIN(TestZorOcrRestart)
#include "test_zorocrrestart.moc"
