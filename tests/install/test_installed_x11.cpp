// The installed Zorbel started as a desktop starts it: from its menu entry,
// whose Exec line a desktop-entry parser reads. Its tray icon shows, a
// second start reaches it, and once the user ticks "Start automatically
// after boot" the autostart entry names the installed program. The Debian
// package is unpacked into a folder of the test's own (the machine's
// package database is never touched) and its program started from there:
// it runs, its menu entry names /usr/bin/Zorbel in TryExec, and offered a
// newer version by the update service it downloads nothing and writes
// nothing into the package's tree: apt updates a packaged copy.

#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"
#include "zordesktopentry.h"
#include "zorinstalledtree.h"
#include "zortesthttpserver.h"
#include "zortrayhost_x11.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDirIterator>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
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

// Every file below `root` with its size and time of change, to tell a
// tree written to from one left alone.
QStringList treeState(const QString &root)
{
    QStringList state;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        state << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    state.sort();
    return state;
}

} // namespace

class TestInstalledX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startsFromItsMenuEntry();
    void unpackedPackageLeavesUpdatesToApt();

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

void TestInstalledX11::unpackedPackageLeavesUpdatesToApt()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString problem;
    const QString deb = buildPackage(folder.filePath(QStringLiteral("package")), &problem);
    QVERIFY2(!deb.isEmpty(), qPrintable(problem));
    const QString root = folder.filePath(QStringLiteral("root"));
    const Run unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
    QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.output));
    const QString entry = root + QStringLiteral("/usr/share/applications/") + kAppId + QStringLiteral(".desktop");
    QCOMPARE(desktopEntryValue(entry, QStringLiteral("TryExec")), QStringLiteral("/usr/bin/Zorbel"));

    // "Auto Upgrade", and the update service offers a much newer version.
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    const QByteArray offer = QJsonDocument(QJsonArray{QJsonObject{
                                               {"version", "99.0"},
                                               {"desc", "Newer"},
                                               {"direct_md5", "0123456789abcdef0123456789abcdef"},
                                               {"direct_url", QJsonArray{server.url(QStringLiteral("/99.0.zip"))}}}})
                                 .toJson(QJsonDocument::Compact);
    server.setHandler([offer](const ZorTestHttpRequest &request) {
        if (request.path().startsWith("/api/check/"))
            return ZorTestHttpResponse::json(offer);
        return ZorTestHttpResponse::json("{}");
    });
    const QStringList before = treeState(root);
    RunningZorbel zorbel;
    zorbel.setProgram(root + QStringLiteral("/usr/bin/Zorbel"));
    zorbel.setEnvironment(QStringLiteral("ZORBEL_UPDATE_URL"), server.url());
    QVERIFY(zorbel.start(m_display, {{QStringLiteral("Config/ZorbelConfig.json"),
                                      R"({"System.Update.UpgradeMode": {"v": 1, "t": 1700000000}})"}}));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorFindTrayIcon().x() >= 0, qPrintable(zorbel.log()), 20000);
    const auto asked = [&](const QByteArray &path) {
        return std::any_of(server.requests().cbegin(), server.requests().cend(),
                           [&](const ZorTestHttpRequest &request) { return request.path().startsWith(path); });
    };
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(asked("/api/check/"), qPrintable(zorbel.log()), 30000);
    // The program knows of the version and leaves it to apt.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.log(-1).contains(QLatin1String("the update is not downloaded")),
                                 qPrintable(zorbel.log()), 20000);
    QVERIFY2(!asked("/99.0.zip"), qPrintable(zorbel.log()));
    QVERIFY(zorbel.isRunning());
    QCOMPARE(treeState(root), before);
}

QTEST_MAIN(TestInstalledX11)
#include "test_installed_x11.moc"
