// The life-cycle manager: one instance, coalesced login-item updates, and a
// restart that starts the same program with the same arguments and folder
// once the old one ends. The restart runs in a child copy of this test
// program ("--restart-probe"), which logs each start to a file.

#include "zorlogcapture.h"
#include "zorprogrammanage.h"
#include "zortesttime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const char kProbeWord[] = "--restart-probe";

QStringList probeStarts(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The child: records its start; the first start asks for a restart and quits.
int runProbe(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setLoginItemWriterForTests([](bool) { return true; });
    const QString logPath = QCoreApplication::arguments().value(2);
    const bool first = probeStarts(logPath).isEmpty();
    QFile log(logPath);
    if (!log.open(QIODevice::Append))
        return 2;
    log.write(QStringLiteral("%1\t%2\t%3\n")
                  .arg(QCoreApplication::applicationPid())
                  .arg(QDir::currentPath(), QCoreApplication::arguments().mid(1).join(QLatin1Char('|')))
                  .toUtf8());
    log.close();
    if (!first)
        return 0;
    ZorProgramManage::InitParams params;
    params.quitCallback = [] { QCoreApplication::quit(); };
    ZorProgramManage::init(params);
    QTimer::singleShot(0, &app, [] { ZorProgramManage::instance()->restart(false); });
    const int code = app.exec();
    ZorProgramManage::runBeforeExit();
    return code;
}

} // namespace

class TestZorProgramManage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void secondInitOnlyWarns();
    void loginItemUpdatesCoalesce_data();
    void loginItemUpdatesCoalesce();
    void loginItemIsTheAutostartEntry();
    void restartStartsSameProgramAfterExit();

private:
    QList<bool> m_writes;
};

void TestZorProgramManage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    setLoginItemWriterForTests([this](bool enable) {
        m_writes.append(enable);
        return true;
    });
}

void TestZorProgramManage::cleanup()
{
    ZorProgramManage::runBeforeExit();
    QVERIFY(!ZorProgramManage::instance());
    m_writes.clear();
}

void TestZorProgramManage::secondInitOnlyWarns()
{
    ZorLogCapture log;
    ZorProgramManage::InitParams params;
    params.autoRun = true;
    ZorProgramManage::init(params);
    ZorProgramManage *first = ZorProgramManage::instance();
    QVERIFY(first);
    params.autoRun = false;
    ZorProgramManage::init(params);
    QCOMPARE(ZorProgramManage::instance(), first);
    QVERIFY(first->params().autoRun);
    QCOMPARE(log.count(QStringLiteral("ZorProgramManage has been initialized")), 1);
    QVERIFY(!ZorProgramManage::isAdministrator());
    QVERIFY(ZorProgramManage::isInstallVersion());
}

void TestZorProgramManage::loginItemUpdatesCoalesce_data()
{
    QTest::addColumn<QList<bool>>("changes");
    QTest::addColumn<bool>("written");
    QTest::newRow("start only re-applies the setting") << QList<bool>{} << true;
    QTest::newRow("on then off within 200 ms") << QList<bool>{true, false} << false;
    QTest::newRow("off, on, off, on") << QList<bool>{false, true, false, true} << true;
}

void TestZorProgramManage::loginItemUpdatesCoalesce()
{
    QFETCH(QList<bool>, changes);
    QFETCH(bool, written);
    ZorProgramManage::InitParams params;
    params.autoRun = true;
    ZorProgramManage::init(params);
    for (bool change : changes)
        ZorProgramManage::instance()->setAutoRun(change);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_writes.size(), 1, 2000);
    // A pause: the changes come to one write.
    zorTestPause(300);
    QCOMPARE(m_writes, QList<bool>{written});

    // A change after the update schedules a new one.
    ZorProgramManage::instance()->setRunAsAdmin(true);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_writes.size(), 2, 2000);
    QCOMPARE(m_writes.last(), written);
}

void TestZorProgramManage::loginItemIsTheAutostartEntry()
{
    setLoginItemWriterForTests({});
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/autostart/");
    QVERIFY(enableLoginItem(true));
    QCOMPARE(QDir(entry).entryList(QDir::Files).size(), 1);
    QVERIFY(enableLoginItem(false));
    QVERIFY(QDir(entry).entryList(QDir::Files).isEmpty());
    // Removing an entry that is not there changes nothing and succeeds.
    QVERIFY(enableLoginItem(false));
    initTestCase();
}

void TestZorProgramManage::restartStartsSameProgramAfterExit()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("starts.log"));
    QProcess probe;
    probe.setWorkingDirectory(folder.path());
    probe.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(kProbeWord), log, QStringLiteral("with space"), QStringLiteral("-r")});
    QVERIFY(probe.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(probe.exitCode(), 0);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(probeStarts(log).size(), 2, 10000);

    const QStringList starts = probeStarts(log);
    const QStringList first = starts.at(0).split(QLatin1Char('\t'));
    const QStringList second = starts.at(1).split(QLatin1Char('\t'));
    QVERIFY(first.at(0) != second.at(0));
    QCOMPARE(second.at(1), QDir(folder.path()).canonicalPath());
    QCOMPARE(second.at(1), first.at(1));
    QCOMPARE(second.at(2), first.at(2));
    QVERIFY(second.at(2).endsWith(QStringLiteral("|with space|-r")));
}

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], kProbeWord) == 0)
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    TestZorProgramManage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorprogrammanage.moc"
