// The built program on a disk that fails it, as a user meets it: a disk
// that stalls every sync (the program's file calls go through the syscall
// shim) does not keep any road of the quit from ending the program within
// the quit's budget, and the log says what was left unwritten; a start on a
// full disk says that the disk is full, in a box when started by a click.
// Screens go to the test artifacts.

#include "zorprivatemounts.h"
#include "zorprogramhome.h"
#include "zortrayhost_x11.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Before main(), while the test has one thread; the program inherits it.
[[maybe_unused]] const bool kOwnMounts = ZorPrivateMounts::enter();

// The quit's watchdog (7 s) and the grace it gives the disk (as long again),
// and a moment for the process to go.
constexpr int kQuitBudgetMs = 2 * 7000 + 3000;

QString artifact(const QString &name)
{
    QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QImage grab(const QRect &rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The program's log file, or its console output before the file was open.
QString programLog(const QString &home)
{
    QDirIterator it(home, {QStringLiteral("zorbel.log")}, QDir::Files, QDirIterator::Subdirectories);
    const QString log = it.hasNext() ? readAll(it.next()) : QString();
    return log + readAll(QDir(home).filePath(QStringLiteral("output.log")));
}

// A visible window of the process that is not among `before`, or an invalid rectangle.
QRect newWindow(const QMap<QString, QRect> &before, qint64 pid)
{
    const QMap<QString, QRect> now = zorVisibleWindows(pid);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before.contains(it.key()))
            return it.value();
    }
    return QRect();
}

QString writePicture(const QString &folder)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    const QString path = QDir(folder).filePath(QStringLiteral("to-pin.png"));
    return image.save(path) ? path : QString();
}

// The roads a user or the system ends the program by.
enum class Road { Sigterm, Sigint, Sighup, ScriptQuit, TrayExit };

} // namespace

Q_DECLARE_METATYPE(Road)

class TestZorbelDiskFaultsX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyQuitRoadEndsOnAStalledDisk_data();
    void everyQuitRoadEndsOnAStalledDisk();
    void startOnAFullDiskSaysSo_data();
    void startOnAFullDiskSaysSo();

private:
    void startZorbel(const QStringList &arguments = {});
    void secondStart(const QStringList &arguments);
    void quitBy(Road road);

    QProcess m_trayer;
    std::unique_ptr<QTemporaryDir> m_home;
    QProcessEnvironment m_environment;
    QProcess m_zorbel;
    QList<QProcess *> m_seconds;
    QString m_stallMarker;
};

void TestZorbelDiskFaultsX11::initTestCase()
{
    QVERIFY2(zorStartTrayHost(m_trayer), "trayer is missing: run scripts/install-deps.sh");
    QTRY_VERIFY_WITH_TIMEOUT(zorTrayHasOwner(), 10000);
}

void TestZorbelDiskFaultsX11::cleanupTestCase()
{
    if (m_trayer.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_trayer.processId()), SIGTERM);
        m_trayer.waitForFinished(5000);
    }
}

void TestZorbelDiskFaultsX11::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_environment = zorProgramEnvironment(m_home->path());
    m_stallMarker = m_home->filePath(QStringLiteral("disk-stalled"));
    m_environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOR_SYSCALL_SHIM));
    m_environment.insert(QStringLiteral("ZOR_SHIM_SYNC_STALL_WHILE"), m_stallMarker);
}

void TestZorbelDiskFaultsX11::cleanup()
{
    // The disk frees first, so nothing the test started stays stalled.
    QFile::remove(m_stallMarker);
    zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    if (m_zorbel.state() != QProcess::NotRunning) {
        m_zorbel.kill();
        m_zorbel.waitForFinished(5000);
    }
    for (QProcess *second : qAsConst(m_seconds)) {
        if (second->state() != QProcess::NotRunning) {
            second->kill();
            second->waitForFinished(5000);
        }
        delete second;
    }
    m_seconds.clear();
}

void TestZorbelDiskFaultsX11::startZorbel(const QStringList &arguments)
{
    m_zorbel.setProcessEnvironment(m_environment);
    m_zorbel.setProcessChannelMode(QProcess::MergedChannels);
    m_zorbel.setStandardOutputFile(m_home->filePath(QStringLiteral("output.log")));
    m_zorbel.start(QStringLiteral(ZORBEL_PROGRAM), arguments);
    QVERIFY(m_zorbel.waitForStarted(5000));
}

// A second start that hands its arguments over and is not waited for: the
// program may be stalled answering it.
void TestZorbelDiskFaultsX11::secondStart(const QStringList &arguments)
{
    auto *second = new QProcess;
    m_seconds << second;
    second->setProcessEnvironment(m_environment);
    second->setProcessChannelMode(QProcess::ForwardedChannels);
    second->start(QStringLiteral(ZORBEL_PROGRAM), arguments);
    QVERIFY(second->waitForStarted(5000));
}

void TestZorbelDiskFaultsX11::quitBy(Road road)
{
    const pid_t pid = pid_t(m_zorbel.processId());
    switch (road) {
    case Road::Sigterm:
        QCOMPARE(::kill(pid, SIGTERM), 0);
        break;
    case Road::Sigint:
        QCOMPARE(::kill(pid, SIGINT), 0);
        break;
    case Road::Sighup:
        QCOMPARE(::kill(pid, SIGHUP), 0);
        break;
    case Road::ScriptQuit:
        secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.quit()")});
        break;
    case Road::TrayExit: {
        QPoint icon;
        QTRY_VERIFY_WITH_TIMEOUT((icon = zorFindTrayIcon()).x() >= 0, 10000);
        const QMap<QString, QRect> before = zorVisibleWindows(m_zorbel.processId());
        zorXdotool({QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()),
                    QStringLiteral("click"), QStringLiteral("3")});
        QRect menu;
        QTRY_VERIFY_WITH_TIMEOUT((menu = newWindow(before, m_zorbel.processId())).isValid(), 5000);
        // "Exit" is the last entry.
        zorXdotool({QStringLiteral("mousemove"), QString::number(menu.center().x()),
                    QString::number(menu.bottom() - 14)});
        QTest::qWait(150);
        zorXdotool({QStringLiteral("click"), QStringLiteral("1")});
        break;
    }
    }
}

void TestZorbelDiskFaultsX11::everyQuitRoadEndsOnAStalledDisk_data()
{
    QTest::addColumn<Road>("road");
    QTest::newRow("SIGTERM") << Road::Sigterm;
    QTest::newRow("SIGINT") << Road::Sigint;
    QTest::newRow("SIGHUP") << Road::Sighup;
    QTest::newRow("zorbel.quit() from a second start") << Road::ScriptQuit;
    QTest::newRow("the tray's Exit") << Road::TrayExit;
}

void TestZorbelDiskFaultsX11::everyQuitRoadEndsOnAStalledDisk()
{
    QFETCH(Road, road);
    QTemporaryDir pictures;
    const QString picture = writePicture(pictures.path());
    QVERIFY(!picture.isEmpty());
    startZorbel();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(programLog(m_home->path()).contains(QLatin1String("[Zorbel::startup] settings owner slots filled")),
                             60000);
    QTRY_VERIFY_WITH_TIMEOUT(zorFindTrayIcon().x() >= 0, 10000);

    // The disk stalls; a pin made now and a changed choice wait for it.
    QFile marker(m_stallMarker);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    secondStart({QStringLiteral("-r"),
                 QStringLiteral("zorbel.pinFromFiles([\"%1\"]); zorbel.disableShortcuts(true)").arg(picture)});
    QTRY_VERIFY_WITH_TIMEOUT(zorVisibleWindows(m_zorbel.processId()).size() >= 1, 20000);

    QElapsedTimer clock;
    clock.start();
    quitBy(road);
    if (QTest::currentTestFailed())
        return;
    const bool ended = m_zorbel.waitForFinished(40000);
    const qint64 took = clock.elapsed();
    qInfo() << "the quit took" << took << "ms";
    const QString log = programLog(m_home->path());
    QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after the quit on a stalled disk\n%2")
                                   .arg(took)
                                   .arg(log.right(3000))));
    QVERIFY2(took < kQuitBudgetMs, qPrintable(QStringLiteral("the quit took %1 ms").arg(took)));
    // What the stalled disk kept is named in the log.
    QVERIFY2(log.contains(QLatin1String("[Zorbel::quit] Shutdown timed out")), qPrintable(log.right(3000)));
    QVERIFY2(log.contains(QLatin1String("[Zorbel::quit] the settings file was not written"))
                 || log.contains(QLatin1String("[Zorbel::quit] the local store's last changes were not written")),
             qPrintable(log.right(3000)));
}

void TestZorbelDiskFaultsX11::startOnAFullDiskSaysSo_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::newRow("started by a click") << true;
    QTest::newRow("started by a script") << false;
}

void TestZorbelDiskFaultsX11::startOnAFullDiskSaysSo()
{
    QFETCH(bool, interactive);
    if (!ZorPrivateMounts::available())
        QSKIP("this test may not mount folders of its own");
    const QString data = m_home->filePath(QStringLiteral("data"));
    // An earlier user's data folder on a small disk that is full.
    QVERIFY(QDir().mkpath(data));
    QVERIFY(ZorPrivateMounts::mountSmallTmpfs(data, 1024 * 1024));
    auto unmount = qScopeGuard([&] { ZorPrivateMounts::undo(data); });
    QVERIFY(zorMarkPastFirstRun(data + QStringLiteral("/Zorbel")));
    QVERIFY(ZorPrivateMounts::fill(data));

    startZorbel(interactive ? QStringList() : QStringList{QStringLiteral("-r"), QStringLiteral("1")});
    if (QTest::currentTestFailed())
        return;
    if (interactive) {
        QRect box;
        QTRY_VERIFY_WITH_TIMEOUT((box = newWindow({}, m_zorbel.processId())).isValid()
                                     || m_zorbel.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY2(box.isValid(), qPrintable(QStringLiteral("no box; the program ended: %1")
                                               .arg(readAll(m_home->filePath(QStringLiteral("output.log"))))));
        QTest::qWait(300); // painted
        QVERIFY(grab(box.adjusted(-10, -10, 10, 10)).save(artifact(QStringLiteral("start-on-full-disk.png"))));
        zorXdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    QVERIFY(m_zorbel.waitForFinished(20000));
    const QString output = readAll(m_home->filePath(QStringLiteral("output.log")));
    QVERIFY2(output.contains(QLatin1String("the disk is full")), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("already runs")), qPrintable(output));
    QCOMPARE(m_zorbel.exitCode(), 1);
}

QTEST_MAIN(TestZorbelDiskFaultsX11)
#include "test_zorbeldiskfaults_x11.moc"
