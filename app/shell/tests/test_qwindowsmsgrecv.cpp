// The session receiver against fake logind and screen-saver services on the
// test session's private bus: which capture suspensions each event sets and
// clears, and when the unlocked signal comes.

#include "qwindowsmsgrecv.h"

#include "screencaptureprotection.h"
#include "zortesttime.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/test");

class FakeLogindManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(kSessionPath); }
};

class FakeLogindSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active MEMBER active)
public:
    bool active = true;
};

} // namespace

class TestQWindowsMsgRecv : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void events_data();
    void events();
    void inactiveAtStart();
    void noServiceSuspendsNothing();
    void hookObjectDrivesThemeAndDisplay();

private:
    void startFakes(bool active);
    void send(const QString &path, const QString &interface, const QString &name, const QVariantList &arguments);
    QDBusConnection fake() const { return QDBusConnection(QStringLiteral("fake-services")); }
    // The fakes answer on a thread of their own while the receiver blocks.
    QThread m_fakeThread;
    FakeLogindManager m_manager;
    FakeLogindSession m_session;
};

void TestQWindowsMsgRecv::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus: run inside scripts/test-session.sh");
    QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-services"));
    QVERIFY(fake().isConnected());
    m_manager.moveToThread(&m_fakeThread);
    m_session.moveToThread(&m_fakeThread);
    m_fakeThread.start();
}

void TestQWindowsMsgRecv::cleanupTestCase()
{
    m_fakeThread.quit();
    m_fakeThread.wait();
}

void TestQWindowsMsgRecv::startFakes(bool active)
{
    m_session.active = active;
    QDBusConnection bus = fake();
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_manager, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerObject(kSessionPath, &m_session, QDBusConnection::ExportAllProperties));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
}

void TestQWindowsMsgRecv::cleanup()
{
    QDBusConnection bus = fake();
    bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
    bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    bus.unregisterObject(kSessionPath);
}

void TestQWindowsMsgRecv::send(const QString &path, const QString &interface, const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    QVERIFY(fake().send(signal));
}

void TestQWindowsMsgRecv::events_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("suspend");
    QTest::addColumn<QVariantList>("resume");
    QTest::addColumn<int>("unlockedSignals");
    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    const QString session = QStringLiteral("org.freedesktop.login1.Session");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    QTest::newRow("sleep and wake") << "/org/freedesktop/login1" << manager << "PrepareForSleep" << QVariantList{true}
                                    << QVariantList{false} << 0;
    QTest::newRow("lock and unlock") << kSessionPath << session << "Lock|Unlock" << QVariantList{} << QVariantList{} << 1;
    QTest::newRow("session inactive and back")
        << kSessionPath << properties << "PropertiesChanged"
        << QVariantList{session, QVariantMap{{QStringLiteral("Active"), false}}, QStringList()}
        << QVariantList{session, QVariantMap{{QStringLiteral("Active"), true}}, QStringList()} << 1;
    QTest::newRow("screen saver on and off") << "/org/freedesktop/ScreenSaver" << "org.freedesktop.ScreenSaver"
                                             << "ActiveChanged" << QVariantList{true} << QVariantList{false} << 1;
}

void TestQWindowsMsgRecv::events()
{
    QFETCH(QString, path);
    QFETCH(QString, interface);
    QFETCH(QString, name);
    QFETCH(QVariantList, suspend);
    QFETCH(QVariantList, resume);
    QFETCH(int, unlockedSignals);
    startFakes(true);
    // The guard's grace time after a resume passes at once.
    qint64 now = 0;
    ScreenCaptureProtection guard(nullptr, [&now] { return now += 100000; });
    QWindowsMsgRecv receiver(QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), &guard);
    QVERIFY(receiver.watchesSession());
    QVERIFY(guard.isAvailable());
    QSignalSpy unlocked(&receiver, &QWindowsMsgRecv::sigSystemSessionUnlocked);

    const QStringList names = name.split(QLatin1Char('|'));
    send(path, interface, names.first(), suspend);
    ZOR_TRY_VERIFY(!guard.isAvailable());
    send(path, interface, names.last(), resume);
    ZOR_TRY_VERIFY(guard.isAvailable());
    ZOR_TRY_COMPARE(unlocked.count(), unlockedSignals);
    // A pause: no second unlock follows.
    zorTestPause(50);
    QCOMPARE(unlocked.count(), unlockedSignals);
}

void TestQWindowsMsgRecv::inactiveAtStart()
{
    startFakes(false);
    ScreenCaptureProtection guard;
    QWindowsMsgRecv receiver(QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), &guard);
    QVERIFY(!guard.isAvailable());
}

void TestQWindowsMsgRecv::noServiceSuspendsNothing()
{
    ScreenCaptureProtection guard;
    QWindowsMsgRecv receiver(QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), &guard);
    QVERIFY(!receiver.watchesSession());
    QVERIFY(guard.isAvailable());
    QVERIFY(receiver.isNativeWindowReady());
}

// A published hook object receives the display notice (one signal after a
// burst) and the theme check (system before tray); without one nothing is
// raised.
void TestQWindowsMsgRecv::hookObjectDrivesThemeAndDisplay()
{
    ScreenCaptureProtection guard;
    setSystemThemeType(SystemThemeLight);
    {
        QWindowsMsgRecv unbound(QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), &guard);
        QCOMPARE(unbound.trayThemeType(), int(SystemThemeNeither));
    }
    ZorAppHookObject hook;
    qApp->setProperty(QWindowsMsgRecv::kHookObjectProperty, QVariant::fromValue(static_cast<void *>(&hook)));
    QWindowsMsgRecv receiver(QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), &guard);
    qApp->setProperty(QWindowsMsgRecv::kHookObjectProperty, QVariant());
    QVERIFY(hook.displayChanged && hook.themeChanged);

    QStringList order;
    connect(&receiver, &QWindowsMsgRecv::sigSystemThemeChanged, this,
            [&](int type) { order << QStringLiteral("system %1").arg(type); });
    connect(&receiver, &QWindowsMsgRecv::sigSystemTrayThemeChanged, this,
            [&](int type) { order << QStringLiteral("tray %1").arg(type); });
    hook.themeChanged();
    QCOMPARE(order, QStringList{QStringLiteral("tray 0")});
    setSystemThemeType(SystemThemeDark);
    hook.themeChanged();
    hook.themeChanged();
    QCOMPARE(order, (QStringList{QStringLiteral("tray 0"), QStringLiteral("system 1"), QStringLiteral("tray 1")}));
    QCOMPARE(receiver.systemThemeType(), int(SystemThemeDark));

    QSignalSpy display(&receiver, &QWindowsMsgRecv::sigDisplayChanged);
    // The delay on the time scale, so the burst's pause stays inside it.
    receiver.setDisplayChangeDelay(zorTestCeiling(100));
    hook.displayChanged();
    // A pause: the second notice of the burst comes a moment after the first.
    zorTestPause(50);
    hook.displayChanged();
    ZOR_TRY_COMPARE(display.count(), 1);
    // A pause longer than the delay: no second signal follows.
    zorTestPause(150);
    QCOMPARE(display.count(), 1);
    setSystemThemeType(SystemThemeNeither);
}

QTEST_MAIN(TestQWindowsMsgRecv)
#include "test_qwindowsmsgrecv.moc"
