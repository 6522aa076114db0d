// The proxy password with a real Secret Service: gnome-keyring started
// unlocked on the test session's bus. The password goes to the keyring, a
// clear one in an older settings text moves there, an empty one clears it.

#include "zorprivatesessionbus.h"
#include "networkproxyutils.h"
#include "zorproxysecret.h"

#include "confstorage.h"
#include "zortesttime.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestNetworkProxySecret : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void passwordGoesToTheKeyring();
    void clearPasswordMovesToTheKeyring();

private:
    QTemporaryDir m_home;
    QProcess m_keyring;
};

void TestNetworkProxySecret::initTestCase()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("no session bus: run inside scripts/test-session.sh");
    QVERIFY(m_home.isValid());
    QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    m_keyring.setProcessEnvironment(environment);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    QVERIFY2(m_keyring.waitForStarted(zorTestCeiling(5000)), "gnome-keyring is missing: run scripts/install-deps.sh");
    m_keyring.write("test-keyring-password");
    m_keyring.closeWriteChannel();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(), 10000);
}

void TestNetworkProxySecret::cleanupTestCase()
{
    if (m_keyring.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_keyring.processId()), SIGTERM);
        m_keyring.waitForFinished(zorTestCeiling(5000));
    }
}

void TestNetworkProxySecret::passwordGoesToTheKeyring()
{
    NetworkProxyParams params;
    params.type = 1;
    params.password = QStringLiteral("pr0xy pass");
    QVERIFY(params.storePassword());
    QVERIFY(ZorProxySecret::lastUsedSecretService());
    QCOMPARE(ZorProxySecret::load(), QStringLiteral("pr0xy pass"));
    QCOMPARE(NetworkProxyParams::fromJson(params.toJson()).password, QStringLiteral("pr0xy pass"));

    params.password.clear();
    QVERIFY(params.storePassword());
    QCOMPARE(ZorProxySecret::load(), QString());
}

void TestNetworkProxySecret::clearPasswordMovesToTheKeyring()
{
    QString setting = QStringLiteral(R"({"type":1,"host":"h","port":1080,"username":"u","password":"old clear"})");
    ConfStorage::instance()->addConf(QStringLiteral("System.Network Proxy.NetworkProxy"), &setting);
    ApplyConfigProxyToAppliction();
    QVERIFY(!setting.contains(QStringLiteral("old clear")));
    QVERIFY(ZorProxySecret::lastUsedSecretService());
    QCOMPARE(ZorProxySecret::load(), QStringLiteral("old clear"));
    ConfStorage::instance()->mConfValues.remove(QStringLiteral("System.Network Proxy.NetworkProxy"));
    ZorProxySecret::store(QString());
}

// The keyring daemon owns the Secret Service name on its bus: a bus of the
// test's own keeps two such tests of one suite run apart.
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    TestNetworkProxySecret test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_networkproxysecret.moc"
