#include "finderscene.h"
#include "uielementfinderthreadwarp.h"
#include "zortesttime.h"

#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

class TestUiElementFinderThreadWarp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void burstKeepsNewestRequest();
    void otherKindsStopCoalescing();
    void firstRectIsKept();
    void originTranslation();
    void stopAnswersWaitingCaller();
    void destructorAnswersWaitingCaller();
    void waitingCallAfterStopReturnsAtOnce();
    void stoppedWorkerIsJoinedWhenApplicationEnds();
    void waitsAreBounded_data();
    void waitsAreBounded();

private:
    // The worker builds its finder only when the gate opens, so tests can
    // queue requests before any is taken.
    UiElementFinderThreadWarp *startWorker(UiElementFinderParams params = UiElementFinderParams())
    {
        auto gate = m_gate;
        FinderScene scene = m_scene;
        return new UiElementFinderThreadWarp(params, [gate, scene](const UiElementFinderParams &p) {
            gate->acquire();
            gate->release();
            return scene.finder(p);
        });
    }
    void openGate() { m_gate->release(); }

    FinderScene m_scene;
    std::shared_ptr<QSemaphore> m_gate;
};

void TestUiElementFinderThreadWarp::init()
{
    m_gate = std::make_shared<QSemaphore>(0);
}

void TestUiElementFinderThreadWarp::cleanup()
{
    m_gate->release(); // never leave a worker stuck at the gate
}

void TestUiElementFinderThreadWarp::burstKeepsNewestRequest()
{
    UiElementFinderParams params;
    params.initialPoint = QPoint(1000, 1000);
    std::unique_ptr<UiElementFinderThreadWarp> worker(startWorker(params));
    QSignalSpy spy(worker.get(), &UiElementFinderThreadWarp::sigNewRectDetected);
    worker->AsyncGetWinRectByPoint(QPoint(300, 50));
    worker->AsyncGetWinRectByPoint(QPoint(110, 110));
    worker->AsyncGetWinRectByPoint(QPoint(20, 20));
    QCOMPARE(worker->queuedRequestCount(), 1);
    openGate();
    worker->SyncGetWinRectByPoint(QPoint(20, 20)); // everything before it is answered
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toRect(), QRect(10, 10, 50, 20));
    QCOMPARE(spy.first().at(1).toPoint(), QPoint(20, 20));
    QCOMPARE(spy.first().at(2).toULongLong(), quint64(4)); // the first of the three was 2
}

void TestUiElementFinderThreadWarp::otherKindsStopCoalescing()
{
    std::unique_ptr<UiElementFinderThreadWarp> worker(startWorker());
    QSignalSpy spy(worker.get(), &UiElementFinderThreadWarp::sigNewRectDetected);
    worker->AsyncGetWinRectByPoint(QPoint(20, 20));
    worker->AsyncGetChildWinRect(QPoint(20, 20));
    worker->AsyncGetWinRectByPoint(QPoint(110, 110));
    QCOMPARE(worker->queuedRequestCount(), 3);
    openGate();
    worker->SyncGetWinRectByPoint(QPoint(20, 20));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toRect(), QRect(100, 100, 50, 20));
}

void TestUiElementFinderThreadWarp::firstRectIsKept()
{
    UiElementFinderParams params;
    params.initialPoint = QPoint(20, 20);
    std::unique_ptr<UiElementFinderThreadWarp> worker(startWorker(params));
    QRectF first;
    QVERIFY(!worker->getFirstRect(&first));
    openGate();
    ZOR_TRY_VERIFY(worker->getFirstRect(&first));
    QVERIFY(!worker->getFirstRect(nullptr));
    QCOMPARE(first, QRectF(10, 10, 50, 20));
    worker->AsyncGetWinRectByPoint(QPoint(110, 110));
    worker->resetCache();
    worker->SyncGetWinRectByPoint(QPoint(110, 110));
    QVERIFY(worker->getFirstRect(&first));
    QCOMPARE(first, QRectF(10, 10, 50, 20));
}

void TestUiElementFinderThreadWarp::originTranslation()
{
    UiElementFinderParams params;
    params.origin = QPoint(100, 50);
    params.initialPoint = QPoint(10, 60); // global (110, 110)
    std::unique_ptr<UiElementFinderThreadWarp> worker(startWorker(params));
    QSignalSpy spy(worker.get(), &UiElementFinderThreadWarp::sigNewRectDetected);
    openGate();
    QVERIFY(spy.count() > 0 || spy.wait(zorTestCeiling(15000)));
    QCOMPARE(spy.first().at(0).toRect(), QRect(0, 50, 50, 20));
    QCOMPARE(spy.first().at(1).toPoint(), QPoint(10, 60));
    // Titles take global points.
    QCOMPARE(worker->GetWinTitle(QPoint(110, 110)), QString("Editor"));
    QCOMPARE(worker->GetWinProcessName(QPoint(110, 110)), QString("Other"));
    QCOMPARE(worker->SyncGetWinRectByPoint(QPoint(10, 60)), QRectF(0, 50, 50, 20));
    worker->setIsOnlyWindow(true);
    QCOMPARE(worker->SyncGetWinRectByPoint(QPoint(10, 60)), QRectF(-100, -50, 400, 300));
}

void TestUiElementFinderThreadWarp::stopAnswersWaitingCaller()
{
    QPointer<UiElementFinderThreadWarp> worker(startWorker());
    QString title;
    std::thread caller([&] { title = worker->GetWinTitle(QPoint(20, 20)); });
    ZOR_TRY_COMPARE(worker->queuedRequestCount(), 2);
    std::thread opener([this] { openGate(); });
    worker->StopAndDeleteLater();
    caller.join();
    opener.join();
    QCOMPARE(title, QString("Editor"));
    ZOR_TRY_VERIFY(worker.isNull());
}

void TestUiElementFinderThreadWarp::destructorAnswersWaitingCaller()
{
    auto *worker = startWorker();
    QString title;
    std::thread caller([&] { title = worker->GetWinProcessName(QPoint(20, 20)); });
    ZOR_TRY_COMPARE(worker->queuedRequestCount(), 2);
    std::thread opener([this] { openGate(); });
    delete worker;
    caller.join();
    opener.join();
    QCOMPARE(title, QString("Other"));
}

void TestUiElementFinderThreadWarp::waitsAreBounded_data()
{
    QTest::addColumn<int>("query");
    QTest::addColumn<QString>("answer");
    QTest::newRow("title") << 0 << QStringLiteral("Editor");
    QTest::newRow("process name") << 1 << QStringLiteral("Other");
    QTest::newRow("rectangle") << 2 << QStringLiteral("10,10 50x20");
}

// A worker that does not answer (its finder is stuck) leaves the caller with
// an empty answer after the bound, not waiting for good; once the worker is
// free again, the same question is answered.
void TestUiElementFinderThreadWarp::waitsAreBounded()
{
    QFETCH(int, query);
    QFETCH(QString, answer);
    std::unique_ptr<UiElementFinderThreadWarp> worker(startWorker());
    const auto ask = [&worker, query] {
        const QPoint point(20, 20);
        if (query == 0)
            return worker->GetWinTitle(point);
        if (query == 1)
            return worker->GetWinProcessName(point);
        const QRectF rect = worker->SyncGetWinRectByPoint(point);
        return rect.isNull() ? QString() : QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    // The gate opens only well after the bound, should the call still wait.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(UiElementFinderThreadWarp::kAnswerTimeoutMs * 2));
        openGate();
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No answer within"));
    QCOMPARE(ask(), QString());
    QCOMPARE(worker->queuedRequestCount(), 1); // the given-up question left the queue
    opener.join();
    QCOMPARE(ask(), answer);
}

void TestUiElementFinderThreadWarp::waitingCallAfterStopReturnsAtOnce()
{
    QPointer<UiElementFinderThreadWarp> worker(startWorker());
    openGate();
    worker->StopAndDeleteLater();
    QCOMPARE(worker->GetWinTitle(QPoint(20, 20)), QString());
    QCOMPARE(worker->SyncGetWinRectByPoint(QPoint(20, 20)), QRectF());
    ZOR_TRY_VERIFY(worker.isNull());
}

// A capture closed just before the application ends leaves its worker
// stopping with no event loop to run the deferred delete: the application's
// clean-up joins and deletes it, so no thread outlives the application.
void TestUiElementFinderThreadWarp::stoppedWorkerIsJoinedWhenApplicationEnds()
{
    QPointer<UiElementFinderThreadWarp> worker(startWorker());
    worker->StopAndDeleteLater();
    QVERIFY(worker->isRunning()); // still building its finder behind the gate
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        openGate();
    });
    UiElementFinderThreadWarp::finishStoppedWorkers();
    opener.join();
    QVERIFY(worker.isNull());
    UiElementFinderThreadWarp::finishStoppedWorkers(); // nothing left: harmless
}

QTEST_GUILESS_MAIN(TestUiElementFinderThreadWarp)
#include "test_uielementfinderthreadwarp.moc"
