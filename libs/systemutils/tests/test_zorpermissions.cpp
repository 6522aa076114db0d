#include "screencaptureprotection.h"
#include "zorlogcapture.h"
#include "zorpermissions.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestZorPermissions : public QObject
{
    Q_OBJECT
private slots:
    void unknownTypesAreNotChecked_data();
    void unknownTypesAreNotChecked();
    void screenGranted();
    void screenCheckedDuringACapture();
    void screenRefusedWhileLocked();
    void screenDeniedAsksOnce();
    void devices_data();
    void devices();
    void accessibilityFollowsAtSpi();
};

void TestZorPermissions::unknownTypesAreNotChecked_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("6") << 6;
}

void TestZorPermissions::unknownTypesAreNotChecked()
{
    QFETCH(int, type);
    ZorLogCapture log;
    QCOMPARE(CheckPermissionWithPrompt(MacPermissionType(type), true), 0);
    QCOMPARE(log.lines(), QStringList());
}

void TestZorPermissions::screenGranted()
{
    ZorLogCapture log;
    QCOMPARE(CheckPermissionWithPrompt(ScreenRecording, false), 3);
    QCOMPARE(log.count("[PinWindowMacUtils::CheckPermissionWithPrompt] Screen permission status= 3 promptAllowed= false"), 1);
    QCOMPARE(log.count("Permission check started source= CheckPermissionWithPrompt"), 1);
}

// A check while a recording's frame is being read keeps the last answer:
// the screen is not "not determined" because it is busy.
void TestZorPermissions::screenCheckedDuringACapture()
{
    ScreenCaptureProtection *guard = ScreenCaptureProtection::instance();
    QCOMPARE(CheckPermissionWithPrompt(ScreenRecording, false), 3);
    QVERIFY(guard->tryBegin(ScreenCaptureProtection::Capture, "a recording's frame"));
    {
        ZorLogCapture log;
        QCOMPARE(CheckPermissionWithPrompt(ScreenRecording, true), 3);
        QCOMPARE(log.count("Screen permission"), 0);
    }
    guard->finish(true);
    QVERIFY(guard->isAvailable());
}

void TestZorPermissions::screenRefusedWhileLocked()
{
    ScreenCaptureProtection::instance()->setSuspended(ScreenCaptureProtection::ScreenLocked, true);
    {
        ZorLogCapture log;
        QCOMPARE(CheckPermissionWithPrompt(ScreenRecording, true), 0);
        QCOMPARE(log.count("Screen permission"), 0);
    }
    ScreenCaptureProtection::instance()->setSuspended(ScreenCaptureProtection::ScreenLocked, false);
    QTRY_VERIFY_WITH_TIMEOUT(ScreenCaptureProtection::instance()->isAvailable(), 5000);
}

void TestZorPermissions::screenDeniedAsksOnce()
{
    // A display that does not exist stands for a refused screen.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4321");
    ZorLogCapture log;
    QCOMPARE(CheckPermissionWithPrompt(ScreenRecording, true), 2);
    QCOMPARE(CheckPermissionWithPrompt(ScreenRecording, true), 2);
    qputenv("DISPLAY", display);
    QCOMPARE(log.count("Requesting screen permission after explicit action"), 1);
    QCOMPARE(log.count("Screen permission status= 2 promptAllowed= true"), 2);
}

void TestZorPermissions::devices_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("noAccess");
    QTest::newRow("camera present") << int(Camera) << "video0" << 3 << false;
    QTest::newRow("camera without access") << int(Camera) << "video0" << 2 << true;
    QTest::newRow("no camera") << int(Camera) << "" << 0 << false;
    QTest::newRow("microphone present") << int(Microphone) << "snd/pcmC0D0c" << 3 << false;
    QTest::newRow("playback only") << int(Microphone) << "snd/pcmC0D0p" << 0 << false;
}

void TestZorPermissions::devices()
{
    QFETCH(int, type);
    QFETCH(QString, device);
    QFETCH(int, status);
    QFETCH(bool, noAccess);
    if (noAccess && geteuid() == 0)
        QSKIP("root opens every device node");
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath("snd"));
    if (!device.isEmpty()) {
        QFile file(folder.filePath(device));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (noAccess)
            QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    }
    zorSetDeviceFolderForTesting(folder.path().toLocal8Bit().constData());
    ZorLogCapture log;
    QCOMPARE(CheckPermissionWithPrompt(MacPermissionType(type), true), status);
    zorSetDeviceFolderForTesting(nullptr);
    const QString what = type == Camera ? "camera" : "microphone";
    QCOMPARE(log.lines(), QStringList(QString("[Linux] Permission for %1 %2.").arg(what, status == 3 ? "granted" : "denied")));
}

void TestZorPermissions::accessibilityFollowsAtSpi()
{
    // Read only: switching AT-SPI on or off is stored in the user's desktop
    // settings, which a test must not change.
    QVERIFY2(zorAccessibilityBusAvailable(), "the test session runs a D-Bus session with AT-SPI");
    const int expected = zorAccessibilityEnabled() ? 3 : 2;
    ZorLogCapture log;
    QCOMPARE(CheckPermissionWithPrompt(Accessibility, false), expected);
    QCOMPARE(log.lines(),
             QStringList(QString("[Linux] Permission for accessibility %1.").arg(expected == 3 ? "granted" : "denied")));
}

QTEST_GUILESS_MAIN(TestZorPermissions)
#include "test_zorpermissions.moc"
