// Commands of the command object that need no window: programs, URLs, quit.

#include "zorbel.h"

#include "zorlocalstorage.h"
#include "zormemoryutils.h"
#include "zorsecondstartverdict.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

class TestZorbel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstRunIsReportedOnce();
    void minuteTaskSchedule();
    void runSystemSync_data();
    void runSystemSync();
    void runSystemSyncTimesOut();
    void runSystemNeverUsesAShell();
    void urlsRunNothing();
    void triggerFlagsCountNesting();
    void cursorStepsAccelerate();
    void quitRunsShutdownOnceAndArmsWatchdog();
    void finishedCaptureHandsMemoryBack();

private:
    QTemporaryDir m_dir;
};

void TestZorbel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
}

void TestZorbel::firstRunIsReportedOnce()
{
    QVERIFY(Zorbel::instance()->isFirstRun());
    QCOMPARE(LocalStorage.get("IsFirstRun", true).toBool(), false);
}

namespace {

QStringList gWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        gWarnings << message;
}

} // namespace

void TestZorbel::minuteTaskSchedule()
{
    QList<int> syncs, bars, checks;
    int minute = 0;
    bool signedIn = false;
    ZorMinuteTasks tasks;
    tasks.syncSettings = [&] { syncs << minute; };
    tasks.refreshDesktopBar = [&] { bars << minute; };
    tasks.isSignedIn = [&] { return signedIn; };
    tasks.refreshUserInfo = [&] { gWarnings << "refreshed"; };
    tasks.checkNewVersion = [&] { checks << minute; };
    Zorbel::instance()->setMinuteTasks(tasks);
    qInstallMessageHandler(&collectWarnings);
    for (minute = 1; minute <= 599; ++minute)
        Zorbel::instance()->onMinuteTaskTimeout();
    QCOMPARE(gWarnings, (QStringList{"Minute Task: Ten Hour Timer Triggered", "Time Task: Check for New Version",
                                     "Time Task: Ten Hour Timer Finished"}));
    gWarnings.clear();
    signedIn = true;
    for (; minute <= 1200; ++minute)
        Zorbel::instance()->onMinuteTaskTimeout();
    qInstallMessageHandler(nullptr);
    QCOMPARE(gWarnings, (QStringList{"Minute Task: Ten Hour Timer Triggered", "Time Task: Refresh User Info",
                                     "refreshed", "Time Task: Check for New Version",
                                     "Time Task: Ten Hour Timer Finished"}));
    QCOMPARE(checks, (QList<int>{599, 1199}));
    QCOMPARE(syncs.mid(0, 3), (QList<int>{1, 6, 11}));
    QCOMPARE(syncs.size(), 240);
    QCOMPARE(bars, syncs);
    Zorbel::instance()->setMinuteTasks({});
}

void TestZorbel::runSystemSync_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::newRow("output and status") << "sh -c \"printf abc; exit 2\"" << 2 << "abc" << "";
    QTest::newRow("standard error") << "sh -c \"printf oops >&2\"" << 0 << "" << "oops";
    QTest::newRow("separators stay literal") << "echo a ; echo b | cat $(id)" << 0 << "a ; echo b | cat $(id)\n" << "";
    QTest::newRow("missing program") << "/nonexistent/program" << -1 << "" << "failed to start";
    QTest::newRow("empty command") << "   " << -1 << "" << "failed to start";
    QTest::newRow("output without end") << "yes" << -1 << QString("y\n").repeated(ZorSecondStartVerdict::kMaxBytes / 2)
                                        << ZorSecondStartVerdict::cutNotice("output") + " and the command was stopped";
}

void TestZorbel::runSystemSync()
{
    QFETCH(QString, command);
    QFETCH(int, code);
    QFETCH(QString, output);
    QFETCH(QString, error);
    const QJsonObject result = Zorbel::instance()->runSystemSync(command);
    QCOMPARE(result.value("code").toInt(), code);
    QCOMPARE(result.value("output").toString(), output);
    QCOMPARE(result.value("error").toString(), error);
}

void TestZorbel::runSystemSyncTimesOut()
{
    Zorbel::instance()->setRunSystemSyncTimeout(200);
    const QJsonObject result = Zorbel::instance()->runSystemSync("sh -c \"printf early; sleep 5\"");
    Zorbel::instance()->setRunSystemSyncTimeout(Zorbel::kRunSystemSyncWaitMs);
    QCOMPARE(result.value("code").toInt(), -1);
    QCOMPARE(result.value("error").toString(), QStringLiteral("timeout"));
    QCOMPARE(result.value("output").toString(), QStringLiteral("early"));
}

void TestZorbel::runSystemNeverUsesAShell()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("p");
    Zorbel::instance()->runSystem("true ; touch " + marker);
    Zorbel::instance()->runSystem("");
    // A pause: nothing runs the line through a shell.
    zorTestPause(300);
    QVERIFY(!QFile::exists(marker));
    Zorbel::instance()->runSystem("touch " + marker);
    ZOR_TRY_VERIFY(QFile::exists(marker));
}

void TestZorbel::urlsRunNothing()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("p");
    Zorbel::instance()->onUrlHandler("zorbel://x?script=zorbel.runSystem('touch " + marker + "')");
    QVERIFY(!qApp->property("LoginCallback").isValid());
    Zorbel::instance()->onUrlHandler("zorbel://login?code=1");
    QCOMPARE(qApp->property("LoginCallback").toString(), QStringLiteral("zorbel://login?code=1"));
    // A pause: the address's script does not run.
    zorTestPause(100);
    QVERIFY(!QFile::exists(marker));
}

void TestZorbel::triggerFlagsCountNesting()
{
    Zorbel *zorbel = Zorbel::instance();
    zorbel->beginTrigger(Zorbel::TriggerGlobalAction);
    zorbel->beginTrigger(Zorbel::TriggerScript);
    zorbel->beginTrigger(Zorbel::TriggerScript);
    zorbel->endTrigger(Zorbel::TriggerScript);
    QCOMPARE(zorbel->triggerFlags(), quint32(Zorbel::TriggerGlobalAction | Zorbel::TriggerScript));
    zorbel->endTrigger(Zorbel::TriggerScript);
    zorbel->endTrigger(Zorbel::TriggerGlobalAction);
    QCOMPARE(zorbel->triggerFlags(), 0u);
    zorbel->endTrigger(Zorbel::TriggerScript); // unbalanced end stays at zero
    zorbel->beginTrigger(Zorbel::TriggerScript);
    QCOMPARE(zorbel->triggerFlags(), quint32(Zorbel::TriggerScript));
    zorbel->endTrigger(Zorbel::TriggerScript);
}

void TestZorbel::cursorStepsAccelerate()
{
    qint64 now = 1000000;
    Zorbel::instance()->setClock([&now] { return now; });
    QCursor::setPos(100, 100);
    QList<int> steps;
    const QList<qint64> gaps{500, 50, 50, 99, 60, 100};
    for (qint64 gap : gaps) {
        now += gap;
        const int before = QCursor::pos().x();
        Zorbel::instance()->moveCursorBy(10, 0);
        steps << QCursor::pos().x() - before;
    }
    QCOMPARE(steps, (QList<int>{10, 11, 12, 13, 14, 10}));
    Zorbel::instance()->setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void TestZorbel::quitRunsShutdownOnceAndArmsWatchdog()
{
    static std::atomic<int> forced{0};
    int steps = 0;
    Zorbel *zorbel = Zorbel::instance();
    zorbel->setShutdownSteps([&steps] { ++steps; });
    zorbel->setWatchdog(100, [] { ++forced; });
    zorbel->quit();
    zorbel->quit();
    QCOMPARE(steps, 1);
    QVERIFY(zorbel->isQuitting());
    ZOR_TRY_COMPARE(forced.load(), 1);
}

void TestZorbel::finishedCaptureHandsMemoryBack()
{
    int relieved = 0;
    ZorMemoryDetail::ReliefActions counting = ZorMemoryDetail::defaultReliefActions();
    counting.relieve = [&relieved] {
        ++relieved;
        return quint64(0);
    };
    ZorMemoryDetail::setReliefActions(counting);
    emit Zorbel::instance()->sigScreenShotFinished(QJsonObject());
    for (const auto timer : {ZorMemoryDetail::Immediate, ZorMemoryDetail::Short, ZorMemoryDetail::Long}) {
        QVERIFY(ZorMemoryDetail::isTimerActive(timer));
        ZorMemoryDetail::fireTimer(timer);
    }
    QCOMPARE(relieved, 3);
    ZorMemoryDetail::setReliefActions(ZorMemoryDetail::defaultReliefActions());
}

QTEST_MAIN(TestZorbel)
#include "test_zorbel.moc"
