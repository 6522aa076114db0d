#include "threadworker.h"
#include "zorquit.h"

#include "zorlogcapture.h"
#include "zortesttime.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRunnable>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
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
    void processEndsCleanly_data();
    void processEndsCleanly();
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
    QTest::addColumn<bool>("withSave");
    QTest::addColumn<int>("blockMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("result");
    QTest::newRow("no instance") << false << false << 0 << 5000 << true;
    QTest::newRow("short task finishes") << true << true << 100 << 5000 << true;
    // The save behind the busy workers is waited for however long they take.
    QTest::newRow("save outlasts the time-out") << true << true << 1500 << 100 << true;
    QTest::newRow("time-out") << true << false << 1500 << 100 << false;
}

// Four running tasks fill the pool; behind them wait a common task and, in
// some rows, an image save. Shut-down drops the first and keeps the second.
void TestThreadWorker::shutdown()
{
    QFETCH(bool, instance);
    QFETCH(bool, withSave);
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
        ZOR_TRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), ThreadWorker::kMaxThreads);
        worker->runCommonTask([&commonRan] { commonRan = true; });
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        if (withSave)
            worker->savePixmap(QPixmap::fromImage(image), savePath, "PNG", -1);
    }
    std::thread releaser([&release, blockMs] {
        // The running tasks' work, not a wait: they last that long against the time-out.
        std::this_thread::sleep_for(std::chrono::milliseconds(blockMs));
        release.release(ThreadWorker::kMaxThreads);
    });
    QCOMPARE(ThreadWorker::shutdown(timeoutMs), result);
    releaser.join();
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!commonRan);
    QCOMPARE(QFile::exists(savePath), withSave);
    const QString warning = QStringLiteral("[ThreadWorker::shutdown] Timed out waiting for background tasks after %1 ms")
                                .arg(timeoutMs);
    QCOMPARE(capture.count(warning), result ? 0 : 1);
}

void TestThreadWorker::processEndsCleanly_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("orderly quit") << QStringLiteral("--quit-path");
    QTest::newRow("exit without release") << QStringLiteral("--exit-without-release");
}

// The same program, started again in a mode of its own: busy workers and
// queued tasks when the application object goes away must not crash it.
void TestThreadWorker::processEndsCleanly()
{
    QFETCH(QString, mode);
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {mode});
    QVERIFY(child.waitForFinished(zorTestCeiling(30000)));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(child.exitCode() == 0, output.constData());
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
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!commonRan);
    QVERIFY(!ran);

    // A save is the user's file: it is written before the call returns.
    const QString path = m_dir.filePath(QStringLiteral("late.png"));
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::green);
    worker->savePixmap(pixmap, path, nullptr, -1);
    QVERIFY(QFile::exists(path));
    std::atomic_bool saveRan{false};
    worker->runSaveTask([&saveRan] { saveRan = true; });
    QVERIFY(saveRan);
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
    ZOR_TRY_COMPARE(reported, path);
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
    ZOR_TRY_VERIFY(ran);
    ZOR_TRY_VERIFY(deleted);
}

namespace {

// Twenty queued tasks behind four busy workers, then the application ends:
// through the program's quit path, or with no release at all.
int runChild(int argc, char **argv, const QString &mode)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ThreadWorker *worker = ThreadWorker::globalInstance();
    for (int i = 0; i < 20; ++i)
        // Each task's work, not a wait; the pool's threads may outlive the application.
        worker->runCommonTask([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    if (mode == QLatin1String("--quit-path")) {
        QTimer::singleShot(0, &quitApplication);
        return app.exec();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-')
        return runChild(argc, argv, QString::fromLatin1(argv[1]));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestThreadWorker test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_threadworker.moc"
