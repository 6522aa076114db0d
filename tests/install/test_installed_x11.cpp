// The installed Zorbel started as a desktop starts it: from its menu entry,
// whose Exec line a desktop-entry parser reads. Its tray icon shows, a
// second start reaches it, and once the user ticks "Start automatically
// after boot" the autostart entry names the installed program. As root,
// with no Zorbel package on the machine, the Debian package is installed,
// started from its menu entry and removed, leaving none of its files.

#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zordesktopentry.h"
#include "zorinstalledtree.h"
#include "zortrayhost_x11.h"

#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace ZorCaptureDesktop;
using namespace ZorInstalledTree;

namespace {

// The picture in the test run's artifacts folder, when the run keeps them.
bool saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    return folder.isEmpty() || (QDir().mkpath(folder) && image.save(QDir(folder).filePath(name)));
}

bool packageInstalled(const QString &name)
{
    const Run status = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name});
    return status.exitCode == 0 && status.output.contains(QStringLiteral("installed"))
           && !status.output.contains(QStringLiteral("not-installed"));
}

} // namespace

class TestInstalledX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startsFromItsMenuEntry();
    void packageInstallsStartsAndRemoves();

private:
    // Starts the program of the menu entry `entry` and waits for its tray icon.
    void startFromEntry(RunningZorbel &zorbel, const QString &entry, const QString &program);
    QProcess m_trayer;
    QByteArray m_display;
};

void TestInstalledX11::initTestCase()
{
    m_display = qgetenv("DISPLAY");
    QVERIFY(!m_display.isEmpty());
    QVERIFY2(zorStartTrayHost(m_trayer), "trayer is missing: run scripts/install-deps.sh");
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorTrayHasOwner(), 10000);
}

void TestInstalledX11::cleanupTestCase()
{
    if (m_trayer.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_trayer.processId()), SIGTERM);
        m_trayer.waitForFinished(zorTestCeiling(5000));
    }
}

void TestInstalledX11::startFromEntry(RunningZorbel &zorbel, const QString &entry, const QString &program)
{
    QString problem;
    const QStringList command = zorCommandOfDesktopEntry(entry, &problem);
    QVERIFY2(!command.isEmpty(), qPrintable(problem));
    QCOMPARE(command.first(), program);
    zorbel.setProgram(command.first(), command.mid(1));
    QVERIFY2(zorbel.start(m_display) && zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QPoint icon;
    ZOR_TRY_VERIFY2_WITH_TIMEOUT((icon = zorFindTrayIcon()).x() >= 0, qPrintable(zorbel.log()), 20000);
    QVERIFY(saveArtifact(QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(zorTrayStrip()),
                         QStringLiteral("installed-tray-icon.png")));
}

void TestInstalledX11::startsFromItsMenuEntry()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const Run done = install(prefix.path());
    QVERIFY2(done.exitCode == 0, qPrintable(done.output.right(3000)));
    const QString program = prefix.filePath(QStringLiteral("bin/Zorbel"));

    if (!ZorAtspi::startRegistry(m_display))
        QSKIP("no accessibility bus");
    const auto stopRegistry = qScopeGuard([this] { ZorAtspi::stopRegistry(m_display); });
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    startFromEntry(zorbel, prefix.filePath(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop")),
                   program);
    if (QTest::currentTestFailed())
        return;

    // "Start automatically after boot" on the System page of its settings.
    QVERIFY2(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}),
             qPrintable(zorbel.log()));
    const QRect page = ZorAtspi::findElement(zorbel.processId(), QStringLiteral("System"), 30000);
    QVERIFY2(page.isValid(), qPrintable(ZorAtspi::describeApplications(zorbel.processId())));
    ZorAtspi::click(m_display, page.center());
    const QRect tick = ZorAtspi::findElement(zorbel.processId(), QStringLiteral("Start automatically after boot"));
    QVERIFY2(tick.isValid(), qPrintable(ZorAtspi::describeApplications(zorbel.processId())));
    ZorAtspi::click(m_display, tick.center());
    const QString autostart = zorbel.home() + QStringLiteral("/config/autostart/") + kAppId + QStringLiteral(".desktop");
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(autostart), qPrintable(zorbel.log()), 15000);
    QVERIFY(saveArtifact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                         QStringLiteral("installed-settings-autostart.png")));
    QString problem;
    const QStringList atLogin = zorCommandOfDesktopEntry(autostart, &problem);
    QVERIFY2(atLogin.contains(program), qPrintable(atLogin.join(QLatin1Char(' ')) + problem));
    QVERIFY(zorbel.isRunning());
}

void TestInstalledX11::packageInstallsStartsAndRemoves()
{
    if (geteuid() != 0)
        QSKIP("installing a package needs root");
    if (packageInstalled(QStringLiteral("zorbel")))
        QSKIP("a zorbel package is installed on this machine: it is left as it is");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString problem;
    const QString deb = buildPackage(folder.path(), &problem);
    QVERIFY2(!deb.isEmpty(), qPrintable(problem));
    const QSet<QString> files = filesOfPackage(deb);
    QVERIFY(files.contains(QStringLiteral("/usr/bin/Zorbel")));

    const Run installed = run(QStringLiteral("dpkg"), {QStringLiteral("--install"), deb});
    // Removed again whatever happens below.
    const auto remove = qScopeGuard([] { run(QStringLiteral("dpkg"), {QStringLiteral("--remove"), QStringLiteral("zorbel")}); });
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.output.right(3000)));
    const Run listed = run(QStringLiteral("dpkg-query"), {QStringLiteral("--listfiles"), QStringLiteral("zorbel")});
    for (const QString &file : files)
        QVERIFY2(listed.output.contains(file), qPrintable(file));
    {
        RunningZorbel zorbel;
        startFromEntry(zorbel, QStringLiteral("/usr/share/applications/") + kAppId + QStringLiteral(".desktop"),
                       QStringLiteral("/usr/bin/Zorbel"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(zorbel.isRunning());
    }
    const Run removed = run(QStringLiteral("dpkg"), {QStringLiteral("--remove"), QStringLiteral("zorbel")});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.output));
    QStringList left;
    for (const QString &file : files) {
        if (QFileInfo(file).exists() || QFileInfo(file).isSymLink())
            left << file;
    }
    QCOMPARE(left, QStringList());
}

QTEST_MAIN(TestInstalledX11)
#include "test_installed_x11.moc"
