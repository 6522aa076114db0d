// Runs against a real Secret Service: a gnome-keyring daemon that the test
// starts on the test session's private bus with a throw-away home folder.

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "zorprivatesessionbus.h"
#include "zorcalltime.h"
#include "zorlogcapture.h"
#include "zorsecurekeystore.h"
#include "zorsecurestorage.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

using namespace SecureKeyStoreError;

namespace {
const QString kName = QStringLiteral("ZorbelSecureStorageKey");
const QByteArray kPassword("zorbel-test-password");

// Locks the default collection; locking never needs a prompt.
bool lockDefaultCollection()
{
    GError *error = nullptr;
    SecretService *service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        g_clear_error(&error);
        return false;
    }
    SecretCollection *collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    bool locked = false;
    if (collection) {
        GList *objects = g_list_append(nullptr, collection);
        locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error) > 0;
        g_list_free(objects);
        g_object_unref(collection);
    }
    g_clear_error(&error);
    g_object_unref(service);
    return locked;
}
} // namespace

class TestZorAuthSecretService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void withoutServiceTheKeyLivesInAnOwnerOnlyFile();
    void writeReadRemove();
    void signInSurvivesRestartWithoutKeyFile();
    void keyFileMovesIntoTheService();
    void lockedServiceDeniesWithoutPrompt();

private:
    bool startDaemon();
    void stopDaemon();
    QString base(const QString &name) const { return m_data.filePath(name + "/LoginDataG"); }

    QTemporaryDir m_home;
    QTemporaryDir m_data;
    QProcess m_daemon;
};

void TestZorAuthSecretService::initTestCase()
{
    QVERIFY(m_home.isValid() && m_data.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "run inside scripts/test-session.sh, which provides a private session bus");
    QVERIFY2(!QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty(),
             "gnome-keyring-daemon is missing: run scripts/install-deps.sh");
}

void TestZorAuthSecretService::cleanupTestCase()
{
    stopDaemon();
}

bool TestZorAuthSecretService::startDaemon()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_home.path());
    env.insert("XDG_DATA_HOME", m_home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!m_daemon.waitForStarted(zorTestCeiling(5000)))
        return false;
    m_daemon.write(kPassword);
    m_daemon.closeWriteChannel();
    // Ready once the service answers on the bus.
    auto store = ZorSystemSecureKeyStore::create();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < zorTestCeiling(10000)) {
        if (store->read(QStringLiteral("probe")).error == NotFound)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TestZorAuthSecretService::stopDaemon()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(zorTestCeiling(5000))) {
        m_daemon.kill();
        m_daemon.waitForFinished(zorTestCeiling(2000));
    }
    ZOR_TRY_COMPARE_WITH_TIMEOUT(ZorSystemSecureKeyStore::create()->read(kName).error, int(Unavailable), 15000);
}

void TestZorAuthSecretService::withoutServiceTheKeyLivesInAnOwnerOnlyFile()
{
    QCOMPARE(ZorSystemSecureKeyStore::create()->read(kName).error, int(Unavailable));
    QCOMPARE(ZorSystemSecureKeyStore::create()->write(kName, QByteArray(32, 'k')), int(Unavailable));
    {
        ZorSecureStorageStrategy2 storage(base("nobus"));
        QVERIFY(storage.isReady());
        QVERIFY(storage.writeValues({{"zorRefreshToken", "kept"}}, true));
    }
    const QString keyFile = m_data.filePath("nobus/.ZorbelSecureStorageKey.bin");
    QCOMPARE(QFileInfo(keyFile).size(), 115);
    QCOMPARE(QFile::permissions(keyFile), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    ZorSecureStorageStrategy2 restarted(base("nobus"));
    QCOMPARE(restarted.lastError(), NoError);
    QCOMPARE(restarted.read("zorRefreshToken"), QString("kept"));
}

void TestZorAuthSecretService::writeReadRemove()
{
    QVERIFY2(startDaemon(), "gnome-keyring-daemon did not come up on the session bus");
    auto store = ZorSystemSecureKeyStore::create();
    const QByteArray key = QByteArray::fromHex("00ff10203040506070809000aabbccddeeff0102030405060708090a0b0c0d0e");
    QCOMPARE(store->read(kName).error, int(NotFound));
    QCOMPARE(store->write(kName, key), int(Ok));
    SecureKeyReadResult read = store->read(kName);
    QCOMPARE(read.error, int(Ok));
    QCOMPARE(read.key, key);
    QCOMPARE(store->write(kName, QByteArray(32, 'z')), int(Ok));
    QCOMPARE(store->read(kName).key, QByteArray(32, 'z'));
    QCOMPARE(store->read(QStringLiteral("OtherKey")).error, int(NotFound));
    QCOMPARE(store->remove(kName), int(Ok));
    QCOMPARE(store->read(kName).error, int(NotFound));
    QCOMPARE(store->remove(kName), int(Ok));
}

void TestZorAuthSecretService::signInSurvivesRestartWithoutKeyFile()
{
    {
        ZorSecureStorageStrategy2 storage(base("keyring"));
        QCOMPARE(storage.lastError(), NoError);
        QVERIFY(storage.writeValues({{"zorAccessToken", "in keyring"}}, true));
    }
    QVERIFY(!QFileInfo::exists(m_data.filePath("keyring/.ZorbelSecureStorageKey.bin")));
    QCOMPARE(ZorSystemSecureKeyStore::create()->read(kName).key.size(), 32);
    ZorSecureStorageStrategy2 restarted(base("keyring"));
    QCOMPARE(restarted.lastError(), NoError);
    QCOMPARE(restarted.read("zorAccessToken"), QString("in keyring"));
}

void TestZorAuthSecretService::keyFileMovesIntoTheService()
{
    // The login written while no service ran: its key moves into the keyring.
    ZorLogCapture log;
    ZorSecureStorageStrategy2 storage(base("nobus"));
    QCOMPARE(storage.read("zorRefreshToken"), QString("kept"));
    QCOMPARE(log.count("Master key moved back to system storage"), 1);
    QVERIFY(!QFileInfo::exists(m_data.filePath("nobus/.ZorbelSecureStorageKey.bin")));
}

void TestZorAuthSecretService::lockedServiceDeniesWithoutPrompt()
{
    const QByteArray sealedBefore = [this] {
        QFile file(base("nobus") + ".bin2");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!sealedBefore.isEmpty());
    QVERIFY(lockDefaultCollection());
    ZorCallTime clock;
    auto store = ZorSystemSecureKeyStore::create();
    QCOMPARE(store->read(kName).error, int(AccessDenied));
    QCOMPARE(store->write(kName, QByteArray(32, 'q')), int(AccessDenied));
    {
        ZorSecureStorageStrategy2 storage(base("nobus"));
        QVERIFY(!storage.isReady());
        QCOMPARE(storage.lastError(), KeyStoreAccessDenied);
        QVERIFY(storage.read("zorRefreshToken").isNull());
    }
    // A prompt is a wait for the user: time blocked, which a busy machine
    // does not lengthen as it does the wall time.
    const ZorCallTime::Spent spent = clock.spent();
    QVERIFY2(spent.blockedMs < 5000, qPrintable(QStringLiteral("a locked keyring must answer at once, never through a "
                                                              "prompt; it ")
                                               + spent.text()));
    QFile file(base("nobus") + ".bin2");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sealedBefore);
    QVERIFY(!QFileInfo::exists(m_data.filePath("nobus/.ZorbelSecureStorageKey.bin")));

    // The next session unlocks the keyring at login: the data is there again.
    stopDaemon();
    QVERIFY(startDaemon());
    ZorSecureStorageStrategy2 later(base("nobus"));
    QCOMPARE(later.lastError(), NoError);
    QCOMPARE(later.read("zorRefreshToken"), QString("kept"));
}

// The keyring daemon owns the Secret Service name on its bus: a bus of the
// test's own keeps two such tests of one suite run apart.
int main(int argc, char **argv)
{
    if (!zorEnterPrivateSessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    TestZorAuthSecretService test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_zorauthsecretservice.moc"
