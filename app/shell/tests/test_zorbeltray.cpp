// The built program on a real X server with a real tray host (trayer): the
// icon embeds, a right click opens its menu, "Exit" ends the program with
// code 0, a left click on the icon opens a capture over the whole screen,
// and a second start hands over to the first, which shows the "Repeat run"
// notice, and exits 0. A start that follows one killed while the tray host
// was too busy to dock it still shows its icon. Screen grabs go to the test
// artifacts.

#include "zorprocesspause.h"
#include "zorprogramhome.h"
#include "zorsettledscreen.h"
#include "zortrayhost_x11.h"
#include "zortesttime.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <functional>

namespace {

QString artifact(const QString &name)
{
    QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The geometry of a window that was not there before, or an invalid one.
QRect newWindow(const QMap<QString, QRect> &before, const QMap<QString, QRect> &now)
{
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before.contains(it.key()))
            return it.value();
    }
    return QRect();
}

QImage grab(const QRect &rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

// A look for a window of the process that was not there before, among those
// `keep` picks, drawn and in place: true once its place and pixels are the
// same as at the look before, which `place` and `pixels` hold.
bool settledNewWindow(const QMap<QString, QRect> &before, qint64 pid, const std::function<bool(const QRect &)> &keep,
                      QRect *place, QImage *pixels)
{
    QMap<QString, QRect> now = zorVisibleWindows(pid);
    for (auto it = now.begin(); it != now.end();)
        it = keep(it.value()) ? std::next(it) : now.erase(it);
    const QRect found = newWindow(before, now);
    const QImage shown = found.isValid() ? grab(found) : QImage();
    const bool same = found.isValid() && found == *place && shown == *pixels;
    *place = found;
    *pixels = shown;
    return same;
}

} // namespace

class TestZorbelTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void trayMenuAndExit();
    void leftClickOpensCapture();
    void secondStartReachesFirst();
    void iconShowsAfterAStartKilledBeforeItDocked();

private:
    void startZorbel(QProcess &process);
    void startAndFindIcon(QProcess &process, QPoint *icon);
    QProcess m_trayer;
    QProcessEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_socket;
};

void TestZorbelTray::initTestCase()
{
    QVERIFY2(zorStartTrayHost(m_trayer), "trayer is missing: run scripts/install-deps.sh");
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorTrayHasOwner(), 10000);
}

void TestZorbelTray::cleanupTestCase()
{
    if (m_trayer.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_trayer.processId()), SIGTERM);
        m_trayer.waitForFinished(zorTestCeiling(5000));
    }
}

void TestZorbelTray::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_socket = zorInstanceSocket(m_home->path());
    m_environment = zorProgramEnvironment(m_home->path());
}

void TestZorbelTray::cleanup()
{
    zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}

void TestZorbelTray::startZorbel(QProcess &process)
{
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(process.waitForStarted(zorTestCeiling(5000)));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_socket), 10000);
}

void TestZorbelTray::startAndFindIcon(QProcess &process, QPoint *icon)
{
    startZorbel(process);
    ZOR_TRY_VERIFY_WITH_TIMEOUT((*icon = zorFindTrayIcon()).x() >= 0, 10000);
}

void TestZorbelTray::trayMenuAndExit()
{
    QProcess zorbel;
    QPoint icon;
    startAndFindIcon(zorbel, &icon);
    if (QTest::currentTestFailed())
        return;
    const QRect strip = zorTrayStrip();
    QVERIFY(grab(strip).save(artifact(QStringLiteral("tray-icon-embedded.png"))));
    // Started up, so the desk bar's ball its start shows is not taken for the menu.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorProgramStartedUp(m_home->path()), qPrintable(zorProgramLog(m_home->path())), 60000);

    const QMap<QString, QRect> before = zorVisibleWindows(zorbel.processId());
    zorXdotool({QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()), QStringLiteral("click"),
        QStringLiteral("3")});
    QRect menu;
    QImage drawn;
    // The menu, not another window that maps late (the icon's, the desk
    // bar's ball): as large as a menu of entries, and opened where the icon
    // was pressed.
    const auto menuLike = [&](const QRect &window) {
        return window.width() >= 80 && window.height() >= 60 && window.adjusted(-8, -8, 8, 8).contains(icon);
    };
    ZOR_TRY_VERIFY_WITH_TIMEOUT(settledNewWindow(before, zorbel.processId(), menuLike, &menu, &drawn), 15000);
    QVERIFY(drawn.save(artifact(QStringLiteral("tray-menu.png"))));

    const QRect exitRow = zorTrayMenuExitRow(menu);
    const QPoint exit = exitRow.center();
    const QImage idle = grab(exitRow);
    // The entry lit under the pointer: the menu has the pointer and takes the
    // click. The menu lights nothing on the first motion it gets, so the
    // pointer moves on within the entry as a hand does.
    int nudge = 0;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(
        (zorXdotool({QStringLiteral("mousemove"), QString::number(exit.x() + nudge++ % 2), QString::number(exit.y())}),
         grab(exitRow) != idle),
        15000);
    QVERIFY(grab(menu).save(artifact(QStringLiteral("tray-menu-exit-lit.png"))));
    zorXdotool({QStringLiteral("click"), QStringLiteral("1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorbel.state() == QProcess::NotRunning, qPrintable(zorProgramLog(m_home->path())), 10000);
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), 0);
    QVERIFY2(!QFile::exists(m_socket), "the instance socket outlived the program");
}

void TestZorbelTray::leftClickOpensCapture()
{
    QProcess zorbel;
    QPoint icon;
    startAndFindIcon(zorbel, &icon);
    if (QTest::currentTestFailed())
        return;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The delayed start-up has run, so the click meets a ready program.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorProgramStartedUp(m_home->path()), qPrintable(zorProgramLog(m_home->path())), 60000);

    const QMap<QString, QRect> before = zorVisibleWindows(zorbel.processId());
    zorXdotool({QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y()), QStringLiteral("click"),
        QStringLiteral("1")});
    QRect capture;
    ZOR_TRY_VERIFY_WITH_TIMEOUT((capture = newWindow(before, zorVisibleWindows(zorbel.processId()))).contains(screen), 10000);
    QVERIFY(zorSettledScreen(screen, [](const QImage &) { return true; })
                .save(artifact(QStringLiteral("tray-left-click-capture.png"))));
    zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!newWindow(before, zorVisibleWindows(zorbel.processId())).isValid(), 15000);

    ::kill(pid_t(zorbel.processId()), SIGTERM);
    QVERIFY(zorbel.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(zorbel.exitCode(), 0);
}

void TestZorbelTray::secondStartReachesFirst()
{
    QProcess first;
    startZorbel(first);
    // Started up, so the windows of its start are not taken for the notice.
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorProgramStartedUp(m_home->path()), qPrintable(zorProgramLog(m_home->path())), 60000);
    const QMap<QString, QRect> before = zorVisibleWindows(first.processId());

    QProcess second;
    second.setProcessEnvironment(m_environment);
    second.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(second.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // Slid and faded in.
    QRect notice;
    QImage shown;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(
        settledNewWindow(before, first.processId(), [](const QRect &) { return true; }, &notice, &shown), 15000);
    QVERIFY(shown.save(artifact(QStringLiteral("repeat-run.png"))));
    QCOMPARE(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(zorTestCeiling(10000)));
    QCOMPARE(first.exitCode(), 0);
}

// A start killed while the tray host was too busy to act on its request to
// dock, and the next start at once: the X server gives the new program the
// dead one's window ids, so the request the host finds waiting names the new
// program's icon window. The host takes that window for the dead program's
// and destroys it with the slot it made for it; the program docks again.
void TestZorbelTray::iconShowsAfterAStartKilledBeforeItDocked()
{
    QTemporaryDir killedHome;
    QVERIFY(killedHome.isValid());
    const QProcessEnvironment killedEnvironment = zorProgramEnvironment(killedHome.path());
    xcb_connection_t *server = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(server));
    auto closeServer = qScopeGuard([&] { xcb_disconnect(server); });
    QProcess killed;
    QProcess next;
    auto stop = qScopeGuard([&] {
        for (QProcess *process : {&killed, &next}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(zorTestCeiling(5000));
            }
        }
    });
    {
        // Longer than the two starts it waits for.
        ProcessPause busyHost(m_trayer.processId(), server, zorTestCeiling(2 * 60000 + 10000));
        QVERIFY(busyHost.stopped());
        killed.setProcessEnvironment(killedEnvironment);
        killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        killed.start(QStringLiteral(ZORBEL_BINARY), {});
        QVERIFY(killed.waitForStarted(zorTestCeiling(5000)));
        // Past its start: its icon asked to dock long ago.
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorProgramStartedUp(killedHome.path()), qPrintable(zorProgramLog(killedHome.path())),
                                     60000);
        killed.kill();
        QVERIFY(killed.waitForFinished(zorTestCeiling(5000)));
        // No other X client between the two, so the next one takes its ids.
        startZorbel(next);
        if (QTest::currentTestFailed())
            return;
        ZOR_TRY_VERIFY2_WITH_TIMEOUT(zorProgramStartedUp(m_home->path()), qPrintable(zorProgramLog(m_home->path())), 60000);
        QVERIFY(!busyHost.outlasted());
    }
    QPoint icon;
    const bool shown = QTest::qWaitFor([&] { return (icon = zorFindTrayIcon()).x() >= 0; }, zorTestCeiling(10000));
    QVERIFY(grab(zorTrayStrip()).save(artifact(QStringLiteral("tray-icon-after-killed-start.png"))));
    if (!shown) {
        QStringList windows;
        const QMap<QString, QRect> shownWindows = zorVisibleWindows(next.processId());
        for (auto it = shownWindows.cbegin(); it != shownWindows.cend(); ++it)
            windows << QStringLiteral("%1 %2x%3 at %4,%5").arg(it.key()).arg(it.value().width()).arg(it.value().height())
                           .arg(it.value().x()).arg(it.value().y());
        QStringList trayLines;
        for (const QString &line : zorProgramLog(m_home->path()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("Tray"), Qt::CaseInsensitive) || line.contains(QLatin1String("XCB")))
                trayLines << line;
        }
        QFAIL(qPrintable(QStringLiteral("no icon in the tray %1 after the tray host ran again; the program's windows: %2; "
                                        "its log on the tray:\n%3")
                             .arg(zorTestCeilingText(10000), windows.join(QStringLiteral(", ")),
                                  trayLines.join(QLatin1Char('\n')))));
    }
    QCOMPARE(next.state(), QProcess::Running);
}

QTEST_MAIN(TestZorbelTray)
#include "test_zorbeltray.moc"
