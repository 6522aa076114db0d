#include "threadworker.h"

#include "zorlogcapture.h"

#include <QImage>
#include <QPixmap>
#include <QRunnable>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <thread>

class TestThreadWorker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void poolLimits();
    void shutdown_data();
    void shutdown();
    void lateSubmissionsAreDropped();
    void failedSaveIsReported();
    void cancelTaskOnlyWarns();

private:
    QTemporaryDir m_dir;
};

namespace {

class FlagTask : public QRunnable
{
public:
    explicit FlagTask(std::atomic_bool *ran, std::atomic_bool *deleted) : m_ran(ran), m_deleted(deleted) {}
    ~FlagTask() override { *m_deleted = true; }
    void run() override { *m_ran = true; }

private:
    std::atomic_bool *m_ran;
    std::atomic_bool *m_deleted;
};

} // namespace

void TestThreadWorker::init()
{
    ThreadWorker::resetShutdownForTests();
}

void TestThreadWorker::cleanup()
{
    ThreadWorker::releaseGlobalInstance();
    QThreadPool::globalInstance()->waitForDone();
}

void TestThreadWorker::poolLimits()
{
    ThreadWorker::globalInstance();
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 4);
    QCOMPARE(QThreadPool::globalInstance()->expiryTimeout(), 10000);
}

void TestThreadWorker::shutdown_data()
{
    QTest::addColumn<bool>("instance");
    QTest::addColumn<int>("blockMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("result");
    QTest::newRow("no instance") << false << 0 << 5000 << true;
    QTest::newRow("short task finishes") << true << 100 << 5000 << true;
    QTest::newRow("time-out") << true << 1500 << 100 << false;
}

// Four running tasks fill the pool; behind them wait a common task and an
// image save. Shut-down drops the first and keeps the second.
void TestThreadWorker::shutdown()
{
    QFETCH(bool, instance);
    QFETCH(int, blockMs);
    QFETCH(int, timeoutMs);
    QFETCH(bool, result);
    ZorLogCapture capture;
    const QString savePath = m_dir.filePath(QStringLiteral("queued.png"));
    QFile::remove(savePath);
    std::atomic_bool commonRan{false};
    QSemaphore release;
    if (instance) {
        ThreadWorker *worker = ThreadWorker::globalInstance();
        for (int i = 0; i < ThreadWorker::kMaxThreads; ++i)
            worker->runCommonTask([&release] { release.acquire(); });
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), ThreadWorker::kMaxThreads);
        worker->runCommonTask([&commonRan] { commonRan = true; });
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        worker->savePixmap(QPixmap::fromImage(image), savePath, "PNG", -1);
    }
    std::thread releaser([&release, blockMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(blockMs));
        release.release(ThreadWorker::kMaxThreads);
    });
    QCOMPARE(ThreadWorker::shutdown(timeoutMs), result);
    releaser.join();
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!commonRan);
    QCOMPARE(QFile::exists(savePath), instance);
    const QString warning = QStringLiteral("[ThreadWorker::shutdown] Timed out waiting for background tasks after %1 ms")
                                .arg(timeoutMs);
    QCOMPARE(capture.count(warning), result ? 0 : 1);
}

void TestThreadWorker::lateSubmissionsAreDropped()
{
    QVERIFY(ThreadWorker::shutdown(5000));
    ThreadWorker *worker = ThreadWorker::globalInstance();
    std::atomic_bool commonRan{false};
    worker->runCommonTask([&commonRan] { commonRan = true; });
    std::atomic_bool ran{false};
    std::atomic_bool deleted{false};
    worker->addTask(new FlagTask(&ran, &deleted));
    QVERIFY(deleted);
    const QString path = m_dir.filePath(QStringLiteral("late.png"));
    worker->savePixmap(QPixmap(4, 4), path, nullptr, -1);
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!commonRan);
    QVERIFY(!ran);
    QVERIFY(!QFile::exists(path));
}

void TestThreadWorker::failedSaveIsReported()
{
    QString reported;
    ThreadWorker::setSaveFailedHandler([&reported](const QString &path) { reported = path; });
    ZorLogCapture capture;
    const QString path = m_dir.filePath(QStringLiteral("missing-folder/secret-name.png"));
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::blue);
    ThreadWorker::globalInstance()->savePixmap(pixmap, path, nullptr, -1);
    QTRY_COMPARE(reported, path);
    const QString line = capture.first(QStringLiteral("[ThreadWorker::savePixmap] Failed to save image"));
    QVERIFY(line.contains(QStringLiteral("suffix=png")));
    QVERIFY(!line.contains(QStringLiteral("secret-name")));
    ThreadWorker::setSaveFailedHandler(nullptr);
}

void TestThreadWorker::cancelTaskOnlyWarns()
{
    ZorLogCapture capture;
    std::atomic_bool ran{false};
    std::atomic_bool deleted{false};
    auto *task = new FlagTask(&ran, &deleted);
    task->setAutoDelete(true);
    ThreadWorker::globalInstance()->cancelTask(task);
    QCOMPARE(capture.count(QStringLiteral("can not cancelTask")), 1);
    ThreadWorker::globalInstance()->addTask(task);
    QTRY_VERIFY(ran);
    QTRY_VERIFY(deleted);
}

QTEST_MAIN(TestThreadWorker)
#include "test_threadworker.moc"
