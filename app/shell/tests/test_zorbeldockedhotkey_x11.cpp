// The built program on a real X server with a real tray host (trayer): the
// hot key answers from the moment the tray icon docks. Super+1 sent a few
// milliseconds after the icon shows opens the capture.

#include "zorprogramhome.h"
#include "zortrayhost_x11.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <csignal>

namespace {

bool showsFullScreenWindow(qint64 pid)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QMap<QString, QRect> windows = zorVisibleWindows(pid);
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QRect &window) { return window.contains(screen); });
}

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(zorTestCeiling(10000))) {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(zorTestCeiling(5000));
    }
}

// Looks at the tray strip look after look, with no pause between (each
// look is a round trip to the server): the key is to come as the icon
// docks. False after 10 s.
bool waitForDockedIcon()
{
    QElapsedTimer timer;
    timer.start();
    while (zorFindTrayIcon().x() < 0) {
        if (timer.elapsed() > zorTestCeiling(10000))
            return false;
    }
    return true;
}

} // namespace

class TestZorbelDockedHotKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void hotKeyOpensTheCaptureAsTheIconDocks_data();
    void hotKeyOpensTheCaptureAsTheIconDocks();

private:
    QProcess m_trayer;
};

void TestZorbelDockedHotKey::initTestCase()
{
    QVERIFY2(zorStartTrayHost(m_trayer), "trayer is missing: run scripts/install-deps.sh");
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorTrayHasOwner(), 10000);
}

void TestZorbelDockedHotKey::cleanupTestCase()
{
    stopProcess(m_trayer);
}

void TestZorbelDockedHotKey::hotKeyOpensTheCaptureAsTheIconDocks_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("30 ms after") << 30;
}

void TestZorbelDockedHotKey::hotKeyOpensTheCaptureAsTheIconDocks()
{
    QFETCH(int, delayMs);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess zorbel;
    // Stopped on every way out, a failed check included.
    const std::unique_ptr<QProcess, void (*)(QProcess *)> stopAtEnd(&zorbel, [](QProcess *p) { stopProcess(*p); });
    zorbel.setProcessEnvironment(zorProgramEnvironment(home.path()));
    zorbel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    zorbel.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(zorbel.waitForStarted(zorTestCeiling(5000)));
    QVERIFY2(waitForDockedIcon(), "the tray icon never docked");
    // A pause: the user's key comes that long after the icon docks.
    zorTestPause(delayMs);
    zorXdotool({QStringLiteral("key"), QStringLiteral("super+1")});
    ZOR_TRY_VERIFY2_WITH_TIMEOUT(showsFullScreenWindow(zorbel.processId()), "Super+1 opened no capture", 10000);
    zorXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!showsFullScreenWindow(zorbel.processId()), 15000);
    stopProcess(zorbel);
    QCOMPARE(zorbel.exitCode(), 0);
}

QTEST_MAIN(TestZorbelDockedHotKey)
#include "test_zorbeldockedhotkey_x11.moc"
