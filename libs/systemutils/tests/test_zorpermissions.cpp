#include "screencaptureprotection.h"
#include "zorlogcapture.h"
#include "zorpermissions.h"
#include "zorsoundsources.h"
#include "zortesttime.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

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
    void rememberedAccessibilitySparesOnlyCallsThatLetACaptureGo_data();
    void rememberedAccessibilitySparesOnlyCallsThatLetACaptureGo();
    void rememberedOnDoesNotHideAnOffBus();
    void accessibilityRefreshWaitsForNothing();
    void microphoneAsksTheSoundServer_data();
    void microphoneAsksTheSoundServer();
    void settingsPanels_data();
    void settingsPanels();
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
    ZOR_TRY_VERIFY_WITH_TIMEOUT(ScreenCaptureProtection::instance()->isAvailable(), 15000);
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
    QCOMPARE(log.lines(), QStringList(QString("[Permissions] Permission for camera %1.").arg(status == 3 ? "granted" : "denied")));
}

// A sound server of the test's own with one null sink: its monitor is a
// source, so a microphone is there while the server runs and gone when it
// stops. An ALSA capture node means nothing to it.
void TestZorPermissions::microphoneAsksTheSoundServer_data()
{
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<QByteArray>("microphone");
    // A machine without any input: the server's only source is the monitor
    // of its output, which repeats what is played and is no microphone.
    QTest::newRow("only a sink's monitor") << QStringList{"module-null-sink sink_name=probe_null"} << QByteArray();
    QTest::newRow("a source of its own") << QStringList{"module-null-sink sink_name=probe_null",
                                                         "module-null-source source_name=probe_mic"}
                                         << QByteArray("probe_mic");
}

void TestZorPermissions::microphoneAsksTheSoundServer()
{
    QFETCH(QStringList, modules);
    QFETCH(QByteArray, microphone);
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        QSKIP("PulseAudio is not installed");
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath("snd"));
    QFile alsa(home.filePath("snd/pcmC0D0c"));
    QVERIFY(alsa.open(QIODevice::WriteOnly));
    zorSetDeviceFolderForTesting(home.path().toLocal8Bit().constData());
    const QString socket = home.filePath("native");
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // Off the session's bus, where the session's own server has the name.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");
    server.setProcessEnvironment(env);
    QStringList arguments{"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                          "--disable-shm", "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket};
    for (const QString &module : modules)
        arguments << "-L" << module;
    server.start("pulseaudio", arguments);
    QVERIFY(server.waitForStarted(zorTestCeiling(30000)));
    const QByteArray address = "unix:" + socket.toLocal8Bit();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(zorSoundServerMicrophone(address.constData(), 200).answered, 10000);
    QCOMPARE(zorSoundServerMicrophone(address.constData()).source, microphone);
    const QByteArray before = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", address);
    const int present = CheckPermissionWithPrompt(Microphone, false);
    ::kill(pid_t(server.processId()), SIGTERM);
    QVERIFY(server.waitForFinished(zorTestCeiling(10000)));
    const int missing = CheckPermissionWithPrompt(Microphone, false);
    const ZorMicrophoneAnswer gone = zorSoundServerMicrophone(address.constData());
    if (before.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", before);
    zorSetDeviceFolderForTesting(nullptr);
    QCOMPARE(present, microphone.isEmpty() ? 0 : 3);
    QCOMPARE(missing, 0);
    QVERIFY(!gone.answered);
}

void TestZorPermissions::settingsPanels_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QStringList both{"gnome-control-center", "systemsettings"};
    QTest::newRow("GNOME sound") << "GNOME" << both << int(Microphone) << "gnome-control-center" << QStringList{"sound"};
    QTest::newRow("GNOME camera") << "ubuntu:GNOME" << both << int(Camera) << "gnome-control-center" << QStringList{"camera"};
    QTest::newRow("GNOME privacy") << "GNOME" << both << int(ScreenRecording) << "gnome-control-center"
                                   << QStringList{"privacy"};
    QTest::newRow("KDE sound") << "KDE" << both << int(Microphone) << "systemsettings" << QStringList{"kcm_pulseaudio"};
    QTest::newRow("KDE without its own") << "KDE" << QStringList{"gnome-control-center"} << int(Microphone)
                                         << "gnome-control-center" << QStringList{"sound"};
    QTest::newRow("volume control only") << "XFCE" << QStringList{"pavucontrol"} << int(Microphone) << "pavucontrol"
                                         << QStringList{"--tab=4"};
    QTest::newRow("nothing installed") << "XFCE" << QStringList() << int(Microphone) << "" << QStringList();
    QTest::newRow("GNOME accessibility") << "GNOME" << both << int(Accessibility) << "gnome-control-center"
                                        << QStringList{"universal-access"};
}

void TestZorPermissions::settingsPanels()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(int, type);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QTemporaryDir bin;
    const QString record = bin.filePath("started");
    for (const QString &name : installed) {
        QFile script(bin.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"$0 $*\" > '%1'\n").arg(record).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("PATH", bin.path().toLocal8Bit());
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLocal8Bit());
    const std::optional<ZorSettingsPanel> panel = zorSettingsPanelFor(MacPermissionType(type));
    const bool opened = type == Microphone && OpenMicrophoneSetting();
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", current);
    QCOMPARE(panel.has_value(), !program.isEmpty());
    if (type == Microphone)
        QCOMPARE(opened, !program.isEmpty());
    if (program.isEmpty())
        return;
    QCOMPARE(panel->program, bin.filePath(program));
    QCOMPARE(panel->arguments, arguments);
    if (type != Microphone)
        return;
    // The panel really starts, with those arguments.
    const auto started = [&record] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    ZOR_TRY_COMPARE(started(), (QStringList{bin.filePath(program)} + arguments).join(' '));
    QVERIFY(!OpenAutomationSetting());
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
             QStringList(QString("[Permissions] Permission for accessibility %1.").arg(expected == 3 ? "granted" : "denied")));
}

Q_DECLARE_METATYPE(ZorAccessibilityStatus)

namespace {

// What the test session's bus says now, asked anew; nothing is remembered
// after it.
ZorAccessibilityStatus busAnswer()
{
    zorSetRememberedAccessibilityStatusForTesting(ZorAccessibilityStatus::Unknown);
    ZorAccessibilityStatus answer = ZorAccessibilityStatus::NoBus;
    if (zorAccessibilityBusAvailable())
        answer = zorAccessibilityEnabled() ? ZorAccessibilityStatus::Enabled : ZorAccessibilityStatus::Disabled;
    zorSetRememberedAccessibilityStatusForTesting(ZorAccessibilityStatus::Unknown);
    return answer;
}

} // namespace

void TestZorPermissions::rememberedAccessibilitySparesOnlyCallsThatLetACaptureGo_data()
{
    QTest::addColumn<ZorAccessibilityStatus>("remembered");
    // "bus": zorAccessibilityBusAvailable; "check": the accessibility check
    // without a prompt, as the selection makes it.
    QTest::addColumn<QString>("call");
    const QList<QPair<const char *, ZorAccessibilityStatus>> states{{"nothing", ZorAccessibilityStatus::Unknown},
                                                                    {"no bus", ZorAccessibilityStatus::NoBus},
                                                                    {"AT-SPI on", ZorAccessibilityStatus::Enabled},
                                                                    {"AT-SPI off", ZorAccessibilityStatus::Disabled}};
    for (const auto &[name, state] : states) {
        for (const char *call : {"bus", "check"})
            QTest::addRow("%s remembered, %s", name, call) << state << QString::fromLatin1(call);
    }
}

// AT-SPI on remembered answers at once that the bus is there; no bus
// remembered, that it is not (a capture goes with window rectangles). The
// capture's check and everything else ask the bus, as the check did before
// anything was remembered, and answer what the bus says.
void TestZorPermissions::rememberedAccessibilitySparesOnlyCallsThatLetACaptureGo()
{
    QFETCH(ZorAccessibilityStatus, remembered);
    QFETCH(QString, call);
    const ZorAccessibilityStatus bus = busAnswer();
    QVERIFY2(bus != ZorAccessibilityStatus::NoBus, "the test session runs a D-Bus session with AT-SPI");
    zorSetRememberedAccessibilityStatusForTesting(remembered);
    const quint64 callsBefore = zorAccessibilityCallsWaitedForForTesting();
    // The check asks the bus whatever is remembered: an old "on" would let
    // the capture run with AT-SPI off.
    const bool spared = call == QLatin1String("bus")
        && (remembered == ZorAccessibilityStatus::Enabled || remembered == ZorAccessibilityStatus::NoBus);
    if (call == QLatin1String("bus")) {
        QCOMPARE(zorAccessibilityBusAvailable(), remembered != ZorAccessibilityStatus::NoBus);
    } else {
        const bool granted = spared || bus == ZorAccessibilityStatus::Enabled;
        QCOMPARE(CheckPermissionWithPrompt(Accessibility, false), granted ? 3 : 2);
    }
    const quint64 calls = zorAccessibilityCallsWaitedForForTesting() - callsBefore;
    QVERIFY2(spared ? calls == 0 : calls > 0, qPrintable(QStringLiteral("%1 calls waited for").arg(calls)));
    zorSetRememberedAccessibilityStatusForTesting(ZorAccessibilityStatus::Unknown);
}

// AT-SPI switched off after the bus last said on: the capture's check finds
// it off (no element snapping would follow), and with the question allowed
// switches it on again.
void TestZorPermissions::rememberedOnDoesNotHideAnOffBus()
{
    const ZorAccessibilityStatus bus = busAnswer();
    QVERIFY2(bus != ZorAccessibilityStatus::NoBus, "the test session runs a D-Bus session with AT-SPI");
    const auto back = qScopeGuard([bus] {
        zorSetAccessibilityEnabled(bus == ZorAccessibilityStatus::Enabled);
        zorSetRememberedAccessibilityStatusForTesting(ZorAccessibilityStatus::Unknown);
    });
    QVERIFY(zorSetAccessibilityEnabled(true));
    QVERIFY(zorAccessibilityEnabled());
    QCOMPARE(zorRememberedAccessibilityStatus(), ZorAccessibilityStatus::Enabled);
    QVERIFY(zorSetAccessibilityEnabled(false));
    QCOMPARE(zorRememberedAccessibilityStatus(), ZorAccessibilityStatus::Enabled);
    QCOMPARE(CheckPermissionWithPrompt(Accessibility, false), 2);
    QCOMPARE(CheckPermissionWithPrompt(Accessibility, true), 3);
    QVERIFY(zorAccessibilityEnabled());
}

// The refresh returns before the bus answers, having waited for no call;
// the answer, once it comes, is the bus's.
void TestZorPermissions::accessibilityRefreshWaitsForNothing()
{
    const ZorAccessibilityStatus bus = busAnswer();
    const quint64 callsBefore = zorAccessibilityCallsWaitedForForTesting();
    zorRefreshAccessibilityStatus();
    QCOMPARE(zorRememberedAccessibilityStatus(), ZorAccessibilityStatus::Unknown);
    QCOMPARE(zorAccessibilityCallsWaitedForForTesting(), callsBefore);
    ZOR_TRY_COMPARE(zorRememberedAccessibilityStatus(), bus);
    QCOMPARE(zorAccessibilityCallsWaitedForForTesting(), callsBefore);
    zorSetRememberedAccessibilityStatusForTesting(ZorAccessibilityStatus::Unknown);
}

QTEST_GUILESS_MAIN(TestZorPermissions)
#include "test_zorpermissions.moc"
