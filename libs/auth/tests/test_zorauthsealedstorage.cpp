#include "zorcipher.h"
#include "zorfakekeystore.h"
#include "zorlogcapture.h"
#include "zorsecurestorage.h"
#include "zortestfiles.h"

#include <QCryptographicHash>
#include <QtTest>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
const QString kKeyName = QStringLiteral("ZorbelSecureStorageKey");
const QMap<QString, QString> kLogin{{"zorAccessToken", "access-secret"}, {"zorRefreshToken", "refresh-secret"}};

using ZorTestFiles::readAll;
using ZorTestFiles::writeAll;

// When the code under test is still busy after five seconds, opens the FIFO
// at path for writing and closes it again, over and over: a reader stuck in
// open() or read() then sees an empty file and goes on, and the test learns
// that it was stuck instead of hanging.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString &path) : m_path(QFile::encodeName(path)), m_thread([this] { run(); }) {}
    ~FifoWatchdog() { finish(); }
    // Whether the reader had to be set free.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_freed;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_done; }))
            return;
        while (!m_done) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                m_freed = true;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_freed = false;
    std::thread m_thread;
};

QByteArray machineLegacyKey()
{
    return QCryptographicHash::hash(QSysInfo::machineUniqueId(), QCryptographicHash::Sha256);
}

// An encrypted empty text whose padding no longer checks out: its IV is the
// first block's XOR mask, so flipping the last IV byte by 16 turns the
// padding byte 0x10 into 0.
QByteArray brokenLegacyValue()
{
    QByteArray bytes = ZorEncryptToBin(QString(), machineLegacyKey());
    bytes[31] = char(bytes[31] ^ 0x10);
    return bytes;
}

} // namespace

class TestZorAuthSealedStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();

    // the sealed file
    void emptyMapIs43Bytes();
    void fileIsOwnerOnlyAndFreshEachSave();
    void damagedFiles_data();
    void damagedFiles();
    void limits();
    void failedWriteKeepsOldFile();

    // start-up decisions
    void firstStart();
    void dataSurvivesNewInstance();
    void damagedFileAtStart_data();
    void damagedFileAtStart();
    void resetKeepsNeighbours_data();
    void resetKeepsNeighbours();
    void damagedKeyFileKeepsTheSealedFile_data();
    void damagedKeyFileKeepsTheSealedFile();
    void lostKey_data();
    void lostKey();
    void unreachableKeyStoreKeepsLogin_data();
    void unreachableKeyStoreKeepsLogin();
    void newSignInReplacesUnreachableLogin();
    void noKeyStore_data();
    void noKeyStore();
    void keyCannotBeCreated_data();
    void keyCannotBeCreated();
    void olderFileOutlivesAKeyThatCannotBeCreated();
    void unreadableSealedFile_data();
    void unreadableSealedFile();
    void staleMigratingFileIsRemoved();
    void deferredInstanceRecoversOnWrite();
    void removeOfAbsentKeyRewrites();
    void fifoNeverBlocks_data();
    void fifoNeverBlocks();
    void linksAreNeverWrittenThrough_data();
    void linksAreNeverWrittenThrough();

    // older files
    void legacyBinMigrates();
    void legacyIniMigrates();
    void legacyFromOtherMachine();
    void legacyDamaged_data();
    void legacyDamaged();
    void interruptedMigrationRunsAgain();
    void machineStoreKeepsNothing();
    void installedMachineStoreAnswers();
    void undecryptableLegacyValue_data();
    void undecryptableLegacyValue();

private:
    QString base() const { return m_dir->filePath("LoginData"); }
    QString sealed() const { return base() + ".bin2"; }
    std::unique_ptr<ZorSecureStorageStrategy2> open(bool preserve = false, bool defer = false);
    void writeLoginWithWorkingStore();
    void writeLegacyIni(const QMap<QString, QString> &values, bool stripPadding = false);
    // An older ".bin" login file holding values, as the older store wrote it.
    void writeLegacyBin(const QMap<QString, QString> &values);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<ZorFakeKeyState> m_keys;
};

void TestZorAuthSealedStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_keys = std::make_shared<ZorFakeKeyState>();
}

std::unique_ptr<ZorSecureStorageStrategy2> TestZorAuthSealedStorage::open(bool preserve, bool defer)
{
    // As the program builds it: the scripted primary behind a strict key file fallback.
    auto store = CreateFallbackSecureKeyStore(makeFakeKeyStore(m_keys),
                                              m_dir->filePath(".ZorbelSecureStorageKey.bin"), true);
    return std::make_unique<ZorSecureStorageStrategy2>(base(), std::move(store), kKeyName, preserve, defer);
}

void TestZorAuthSealedStorage::writeLoginWithWorkingStore()
{
    auto storage = open();
    QVERIFY(storage->writeValues(kLogin, false));
}

void TestZorAuthSealedStorage::emptyMapIs43Bytes()
{
    auto storage = open();
    QVERIFY(storage->isReady());
    QVERIFY(!QFileInfo::exists(sealed()));
    storage->remove("anything");
    QCOMPARE(storage->lastError(), NoError);
    QCOMPARE(QFileInfo(sealed()).size(), 43);
    QCOMPARE(readAll(sealed()).left(11), QByteArray("ZSS2\x00\x01\x01\x00\x00\x00\x04", 11));
    QMap<QString, QString> loaded{{"x", "y"}};
    QCOMPARE(storage->loadSettingsFromPath(sealed(), loaded), 0);
    QVERIFY(loaded.isEmpty());
}

void TestZorAuthSealedStorage::fileIsOwnerOnlyAndFreshEachSave()
{
    auto storage = open();
    const QMap<QString, QString> map{{"a", ""}, {"b", "value"}};
    const QString other = m_dir->filePath("deep/er/copy.bin2");
    QVERIFY(storage->saveSettingsToPath(map, sealed()));
    QVERIFY(storage->saveSettingsToPath(map, other));
    QCOMPARE(QFile::permissions(sealed()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(readAll(sealed()) != readAll(other));
    QVERIFY(!readAll(sealed()).contains("value"));
    for (const QString &path : {sealed(), other}) {
        QMap<QString, QString> loaded;
        QCOMPARE(storage->loadSettingsFromPath(path, loaded), 0);
        QCOMPARE(loaded, map);
        QVERIFY(!loaded.value("a").isNull());
    }
}

void TestZorAuthSealedStorage::damagedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << "empty" << "Invalid storage file size";
    QTest::newRow("magic") << "byte:0" << "Invalid storage file format";
    QTest::newRow("version") << "byte:5" << "Invalid storage file format";
    QTest::newRow("cipher") << "byte:6" << "Invalid storage file format";
    QTest::newRow("length") << "byte:10" << "Invalid storage file format";
    QTest::newRow("nonce") << "byte:11" << "Authentication failed";
    QTest::newRow("ciphertext") << "byte:25" << "Authentication failed";
    QTest::newRow("tag") << "last" << "Authentication failed";
    QTest::newRow("appended byte") << "append" << "Invalid storage file format";
    QTest::newRow("truncated") << "truncate" << "Invalid storage file format";
    QTest::newRow("header only") << "header" << "Invalid storage file format";
}

void TestZorAuthSealedStorage::damagedFiles()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    auto storage = open();
    QVERIFY(storage->saveSettingsToPath(kLogin, sealed()));
    QByteArray image = readAll(sealed());
    if (damage == "empty")
        image.clear();
    else if (damage.startsWith("byte:"))
        image[damage.mid(5).toInt()] = char(image[damage.mid(5).toInt()] ^ 0x01);
    else if (damage == "last")
        image[image.size() - 1] = char(image[image.size() - 1] ^ 0x80);
    else if (damage == "append")
        image.append('\0');
    else if (damage == "truncate")
        image.chop(5);
    else if (damage == "header")
        image.truncate(11);
    QVERIFY(writeAll(sealed(), image));
    ZorLogCapture log;
    QMap<QString, QString> loaded{{"untouched", "yes"}};
    QCOMPARE(storage->loadSettingsFromPath(sealed(), loaded), 2);
    QCOMPARE(loaded.value("untouched"), QString("yes"));
    QCOMPARE(log.count(message), 1);
}

void TestZorAuthSealedStorage::limits()
{
    auto storage = open();
    ZorLogCapture log;
    QMap<QString, QString> many;
    for (int i = 0; i < 64; ++i)
        many.insert(QString::number(i), "v");
    QVERIFY(storage->writeValues(many, false));
    QVERIFY(!storage->writeValues({{"one more", "v"}}, false));
    QCOMPARE(storage->lastError(), StorageWriteFailed);
    QVERIFY(!storage->contains("one more"));
    QVERIFY(log.lines().isEmpty());

    QVERIFY(!storage->writeValues({{"0", "changed"}, {QString(257, 'k'), "v"}}, false));
    QCOMPARE(log.count("[ZorSecureStorageStrategy2::writeValues] Invalid settings entry"), 1);
    QCOMPARE(storage->read("0"), QString("v"));
    QVERIFY(!storage->writeValues({{QString(), "v"}}, false));

    // At the value limit the entry passes but the payload is too large to seal.
    init();
    auto fresh = open();
    QVERIFY(fresh->writeValues({{"a", "b"}}, false));
    QVERIFY(!fresh->writeValues({{"big", QString(8388608, 'x')}}, false));
    QCOMPARE(log.count("[ZorSecureStorageStrategy2::SerializeSettings] Cannot serialize settings"), 1);
    QCOMPARE(fresh->lastError(), StorageWriteFailed);
    QCOMPARE(fresh->read("big").size(), 8388608);
    QVERIFY(!QFileInfo::exists(sealed() + ".tmp"));
    QMap<QString, QString> onDisk;
    QCOMPARE(fresh->loadSettingsFromPath(sealed(), onDisk), 0);
    QCOMPARE(onDisk, (QMap<QString, QString>{{"a", "b"}}));
}

void TestZorAuthSealedStorage::failedWriteKeepsOldFile()
{
    writeLoginWithWorkingStore();
    const QByteArray before = readAll(sealed());
    const QByteArray key = m_keys->keys.value(kKeyName);
    auto storage = open();
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZorLogCapture log;
    QVERIFY(!storage->saveSettingsToPath(kLogin, m_dir->filePath("blocker/LoginData.bin2")));
    QCOMPARE(log.count("Cannot create storage directory:"), 1);
    QVERIFY(!log.lines().join('\n').contains(m_dir->path()));

    // A change that cannot be sealed leaves the last saved login and its key alone.
    QVERIFY(!storage->writeValues({{"zorAccessToken", QString(8388608, 'n')}}, false));
    QCOMPARE(storage->lastError(), StorageWriteFailed);
    QCOMPARE(log.count("[ZorSecureStorageStrategy2::writeValues] Data was not persisted"), 1);
    QCOMPARE(storage->read("zorAccessToken").size(), 8388608);
    QCOMPARE(readAll(sealed()), before);
    QCOMPARE(m_keys->keys.value(kKeyName), key);
    QCOMPARE(open()->read("zorAccessToken"), QString("access-secret"));
}

void TestZorAuthSealedStorage::firstStart()
{
    auto storage = open();
    QVERIFY(storage->isReady());
    QCOMPARE(storage->lastError(), NoError);
    QCOMPARE(m_keys->keys.value(kKeyName).size(), 32);
    QVERIFY(!QFileInfo::exists(sealed()));
    QVERIFY(storage->read("zorAccessToken").isNull());
}

void TestZorAuthSealedStorage::dataSurvivesNewInstance()
{
    writeLoginWithWorkingStore();
    auto storage = open();
    QCOMPARE(storage->lastError(), NoError);
    QCOMPARE(storage->read("zorRefreshToken"), QString("refresh-secret"));
    QVERIFY(!readAll(sealed()).contains("secret"));
}

void TestZorAuthSealedStorage::damagedFileAtStart_data()
{
    QTest::addColumn<bool>("preserve");
    QTest::newRow("normal") << false;
    QTest::newRow("preserve") << true;
}

void TestZorAuthSealedStorage::damagedFileAtStart()
{
    QFETCH(bool, preserve);
    writeLoginWithWorkingStore();
    QByteArray image = readAll(sealed());
    image[30] = char(image[30] ^ 0x01);
    QVERIFY(writeAll(sealed(), image));
    QVERIFY(writeAll(base() + ".bin", "legacy"));
    ZorLogCapture log;
    auto storage = open(preserve);
    QCOMPARE(storage->lastError(), StorageCorrupted);
    if (preserve) {
        QCOMPARE(log.count("Cannot decrypt storage; preserving login data"), 1);
        QVERIFY(!storage->isReady());
        QCOMPARE(readAll(sealed()), image);
        QVERIFY(storage->read("zorAccessToken").isNull());
        QVERIFY(!storage->writeValues({{"k", "v"}}, false));
        QCOMPARE(log.count("[ZorSecureStorageStrategy2::writeValues] Storage is unavailable"), 1);
    } else {
        QCOMPARE(log.count("Secure storage file is corrupted; resetting login data"), 1);
        QVERIFY(storage->isReady());
        QCOMPARE(QFileInfo(sealed()).size(), 43);
        // The reset is the sealed file's alone.
        QCOMPARE(readAll(base() + ".bin"), QByteArray("legacy"));
    }
}

void TestZorAuthSealedStorage::resetKeepsNeighbours_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("inKeyFile");
    QTest::newRow("damaged sealed file, older .bin") << "bin" << "bytes" << false;
    QTest::newRow("damaged sealed file, older INI") << "ini" << "bytes" << false;
    QTest::newRow("damaged sealed file, older .bin, key file") << "bin" << "bytes" << true;
    QTest::newRow("lost key, older .bin") << "bin" << "key" << false;
}

void TestZorAuthSealedStorage::resetKeepsNeighbours()
{
    // Resetting a sealed file that cannot be used replaces that file only:
    // the older login file beside it and the key file stay byte for byte,
    // and the login the older file holds is what the storage answers, now
    // and after the next start.
    QFETCH(QString, older);
    QFETCH(QString, damage);
    QFETCH(bool, inKeyFile);
    const QString keyFile = m_dir->filePath(".ZorbelSecureStorageKey.bin");
    if (inKeyFile)
        m_keys->readCode = m_keys->writeCode = m_keys->removeCode = SecureKeyStoreError::Unavailable;
    writeLoginWithWorkingStore();
    QCOMPARE(QFileInfo::exists(keyFile), inKeyFile);
    const QMap<QString, QString> olderLogin{{"zorAccessToken", "older-access"}, {"zorRefreshToken", "older-refresh"}};
    const QString olderPath = older == "bin" ? base() + ".bin" : base();
    if (older == "bin")
        writeLegacyBin(olderLogin);
    else
        writeLegacyIni(olderLogin);
    if (damage == "bytes") {
        QByteArray image = readAll(sealed());
        image[30] = char(image[30] ^ 0x01);
        QVERIFY(writeAll(sealed(), image));
    } else {
        m_keys->keys.clear();
    }
    const QByteArray olderBefore = readAll(olderPath);
    const QByteArray keyFileBefore = readAll(keyFile);
    QVERIFY(!olderBefore.isEmpty());

    auto storage = open();
    QVERIFY(storage->isReady());
    QCOMPARE(readAll(olderPath), olderBefore);
    QCOMPARE(readAll(keyFile), keyFileBefore);
    QCOMPARE(storage->read("zorRefreshToken"), QString("older-refresh"));
    storage.reset();
    auto later = open();
    QCOMPARE(later->lastError(), NoError);
    QCOMPARE(later->read("zorAccessToken"), QString("older-access"));
    QCOMPARE(later->read("zorRefreshToken"), QString("older-refresh"));
}

void TestZorAuthSealedStorage::damagedKeyFileKeepsTheSealedFile_data()
{
    QTest::addColumn<bool>("wrongLength");
    QTest::newRow("a flipped byte") << false;
    // Whole and checked, but holding a key no sealed file can be opened with.
    QTest::newRow("a key of the wrong length") << true;
}

void TestZorAuthSealedStorage::damagedKeyFileKeepsTheSealedFile()
{
    // The key file is what is damaged: the sealed file beside it is intact
    // and stays as it is (a repaired key file opens it again); the login is
    // held back, and a new sign-in may replace it.
    QFETCH(bool, wrongLength);
    const QString keyFile = m_dir->filePath(".ZorbelSecureStorageKey.bin");
    m_keys->readCode = m_keys->writeCode = m_keys->removeCode = SecureKeyStoreError::Unavailable;
    writeLoginWithWorkingStore();
    QByteArray key = readAll(keyFile);
    if (wrongLength) {
        QDataStream in(key);
        in.setVersion(QDataStream::Qt_5_12);
        qint32 magic = 0;
        qint16 version = 0;
        qint8 flag = 0;
        QByteArray digest;
        QByteArray stored;
        QByteArray check;
        in >> magic >> version >> flag >> digest >> stored >> check;
        QCOMPARE(stored.size(), 32);
        const QByteArray shorter = stored.left(16);
        key.clear();
        QDataStream out(&key, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_12);
        out << magic << version << flag << digest << shorter
            << QCryptographicHash::hash(kKeyName.toUtf8() + shorter, QCryptographicHash::Sha256);
    } else {
        key[key.size() - 1] = char(key[key.size() - 1] ^ 0x01);
    }
    QVERIFY(writeAll(keyFile, key));
    const QByteArray sealedBefore = readAll(sealed());
    m_keys->readCode = m_keys->writeCode = m_keys->removeCode = SecureKeyStoreError::Ok;
    {
        auto storage = open();
        QVERIFY(!storage->isReady());
        QCOMPARE(readAll(sealed()), sealedBefore);
        QCOMPARE(readAll(keyFile), key);
        QVERIFY(!storage->writeValues({{"zorAccessToken", "refreshed"}}, false));
        QCOMPARE(readAll(sealed()), sealedBefore);
        QVERIFY(storage->writeValues({{"zorAccessToken", "new sign-in"}}, true));
    }
    QCOMPARE(open()->read("zorAccessToken"), QString("new sign-in"));
}

void TestZorAuthSealedStorage::lostKey_data()
{
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<QByteArray>("storedKey");
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("wrong size") << false << QByteArray(16, 'k');
    QTest::newRow("missing, preserve") << true << QByteArray();
}

void TestZorAuthSealedStorage::lostKey()
{
    QFETCH(bool, preserve);
    QFETCH(QByteArray, storedKey);
    writeLoginWithWorkingStore();
    const QByteArray before = readAll(sealed());
    m_keys->keys.clear();
    if (!storedKey.isEmpty())
        m_keys->keys.insert(kKeyName, storedKey);
    ZorLogCapture log;
    auto storage = open(preserve);
    QCOMPARE(storage->lastError(), MasterKeyLost);
    if (preserve) {
        QVERIFY(!storage->isReady());
        QCOMPARE(readAll(sealed()), before);
        QCOMPARE(m_keys->keys.value(kKeyName), storedKey);
        return;
    }
    QCOMPARE(log.count("Master key was lost; resetting login data"), 1);
    QVERIFY(storage->isReady());
    QCOMPARE(m_keys->keys.value(kKeyName).size(), 32);
    QCOMPARE(QFileInfo(sealed()).size(), 43);
    QCOMPARE(open()->lastError(), NoError);
}

void TestZorAuthSealedStorage::unreachableKeyStoreKeepsLogin_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");
    QTest::newRow("locked") << int(SecureKeyStoreError::AccessDenied) << int(KeyStoreAccessDenied);
    QTest::newRow("absent") << int(SecureKeyStoreError::Unavailable) << int(KeyStoreUnavailable);
    QTest::newRow("failing") << int(SecureKeyStoreError::ReadFailed) << int(KeyStoreFailure);
}

void TestZorAuthSealedStorage::unreachableKeyStoreKeepsLogin()
{
    QFETCH(int, code);
    QFETCH(int, expected);
    writeLoginWithWorkingStore();
    const QByteArray before = readAll(sealed());
    const QByteArray key = m_keys->keys.value(kKeyName);
    m_keys->readCode = code;
    m_keys->writeCode = code;
    m_keys->removeCode = code;
    {
        auto storage = open();
        QVERIFY(!storage->isReady());
        QCOMPARE(int(storage->lastError()), expected);
        QVERIFY(storage->read("zorAccessToken").isNull());
        // Token refreshes and removals wait for a start that reaches the key.
        QVERIFY(!storage->writeValues({{"zorAccessToken", "refreshed"}}, false));
        storage->remove("zorAccessToken");
    }
    QCOMPARE(readAll(sealed()), before);
    QCOMPARE(m_keys->keys.value(kKeyName), key);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(".ZorbelSecureStorageKey.bin")));

    m_keys->readCode = m_keys->writeCode = m_keys->removeCode = SecureKeyStoreError::Ok;
    auto later = open();
    QCOMPARE(later->lastError(), NoError);
    QCOMPARE(later->read("zorAccessToken"), QString("access-secret"));
}

void TestZorAuthSealedStorage::newSignInReplacesUnreachableLogin()
{
    writeLoginWithWorkingStore();
    m_keys->readCode = m_keys->writeCode = SecureKeyStoreError::AccessDenied;
    {
        auto storage = open();
        QVERIFY(!storage->isReady());
        QVERIFY(storage->writeValues({{"zorAccessToken", "second login"}}, true));
        QCOMPARE(storage->lastError(), NoError);
        QVERIFY(!storage->contains("zorRefreshToken"));
    }
    // The new key went to the owner-only file; it moves into the keyring
    // once that opens again.
    QVERIFY(QFileInfo::exists(m_dir->filePath(".ZorbelSecureStorageKey.bin")));
    m_keys->readCode = m_keys->writeCode = SecureKeyStoreError::Ok;
    auto later = open();
    QCOMPARE(later->read("zorAccessToken"), QString("second login"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(".ZorbelSecureStorageKey.bin")));
}

void TestZorAuthSealedStorage::noKeyStore_data()
{
    QTest::addColumn<bool>("preserve");
    QTest::newRow("normal") << false;
    QTest::newRow("preserve") << true;
}

void TestZorAuthSealedStorage::noKeyStore()
{
    QFETCH(bool, preserve);
    writeLoginWithWorkingStore();
    writeLegacyBin({{"zorRefreshToken", "older-refresh"}});
    const QByteArray older = readAll(base() + ".bin");
    ZorSecureStorageStrategy2 storage(base(), nullptr, kKeyName, preserve, false);
    QCOMPARE(storage.lastError(), KeyStoreUnavailable);
    QCOMPARE(storage.isReady(), !preserve);
    QCOMPARE(QFileInfo::exists(sealed()), preserve);
    // The older file needs no master key: a start that has a key store carries it over.
    QCOMPARE(readAll(base() + ".bin"), older);
}

void TestZorAuthSealedStorage::keyCannotBeCreated_data()
{
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<bool>("withSealedFile");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("error");
    QTest::newRow("nothing stored") << false << false << true << int(KeyStoreWriteFailure);
    QTest::newRow("nothing stored, preserve") << true << false << false << int(KeyStoreWriteFailure);
    QTest::newRow("key gone, sealed file") << false << true << true << int(KeyStoreWriteFailure);
    QTest::newRow("key gone, sealed file, preserve") << true << true << false << int(MasterKeyLost);
}

void TestZorAuthSealedStorage::keyCannotBeCreated()
{
    QFETCH(bool, preserve);
    QFETCH(bool, withSealedFile);
    QFETCH(bool, ready);
    QFETCH(int, error);
    if (withSealedFile) {
        writeLoginWithWorkingStore();
        m_keys->keys.clear();
    }
    m_keys->writeCode = SecureKeyStoreError::WriteFailed;
    // The key store alone, without a key file to fall back on.
    ZorSecureStorageStrategy2 storage(base(), makeFakeKeyStore(m_keys), kKeyName, preserve, false);
    QCOMPARE(storage.isReady(), ready);
    QCOMPARE(int(storage.lastError()), error);
    // A key that no store holds is useless: normal mode drops its data.
    QCOMPARE(QFileInfo::exists(sealed()), withSealedFile && preserve);
}

void TestZorAuthSealedStorage::olderFileOutlivesAKeyThatCannotBeCreated()
{
    writeLegacyBin({{"zorRefreshToken", "older-refresh"}});
    const QByteArray older = readAll(base() + ".bin");
    m_keys->writeCode = SecureKeyStoreError::WriteFailed;
    {
        ZorSecureStorageStrategy2 storage(base(), makeFakeKeyStore(m_keys), kKeyName, false, false);
        QCOMPARE(int(storage.lastError()), int(KeyStoreWriteFailure));
    }
    QCOMPARE(readAll(base() + ".bin"), older);
    m_keys->writeCode = SecureKeyStoreError::Ok;
    QCOMPARE(open()->read("zorRefreshToken"), QString("older-refresh"));
}

void TestZorAuthSealedStorage::unreadableSealedFile_data()
{
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<bool>("inKeyFile");
    QTest::newRow("normal") << false << false;
    QTest::newRow("normal, key in the key file") << false << true;
    QTest::newRow("preserve") << true << false;
    QTest::newRow("preserve, key in the key file") << true << true;
}

void TestZorAuthSealedStorage::unreadableSealedFile()
{
    QFETCH(bool, preserve);
    QFETCH(bool, inKeyFile);
    // A folder where the sealed file should be: it cannot be opened, and an
    // empty file cannot replace it either. A reset that cannot write touches
    // nothing: not the key, not the older files.
    QVERIFY(QDir().mkpath(sealed()));
    QVERIFY(writeAll(base() + ".bin", "legacy"));
    const QString keyFile = m_dir->filePath(".ZorbelSecureStorageKey.bin");
    if (inKeyFile) {
        m_keys->readCode = m_keys->writeCode = m_keys->removeCode = SecureKeyStoreError::Unavailable;
        QCOMPARE(CreateFallbackSecureKeyStore(nullptr, keyFile, true)->write(kKeyName, QByteArray(32, 'k')),
                 int(SecureKeyStoreError::Ok));
    } else {
        m_keys->keys.insert(kKeyName, QByteArray(32, 'k'));
    }
    const QByteArray keyFileBefore = readAll(keyFile);
    ZorLogCapture log;
    auto storage = open(preserve);
    QCOMPARE(log.count("[ZorSecureStorageStrategy2::initialize] Cannot read secure storage file:"), 1);
    if (preserve) {
        QVERIFY(!storage->isReady());
        QCOMPARE(storage->lastError(), StorageReadFailed);
    } else {
        QVERIFY(storage->isReady());
        QCOMPARE(storage->lastError(), StorageWriteFailed);
        QCOMPARE(log.count("[ZorSecureStorageStrategy2::resetSealedFile] Cannot write the new secure storage file"), 1);
    }
    QCOMPARE(m_keys->keys.contains(kKeyName), !inKeyFile);
    QCOMPARE(readAll(keyFile), keyFileBefore);
    QCOMPARE(readAll(base() + ".bin"), QByteArray("legacy"));
    QVERIFY(QFileInfo(sealed()).isDir());
}

void TestZorAuthSealedStorage::staleMigratingFileIsRemoved()
{
    QVERIFY(writeAll(base() + ".bin2.migrating", "half written"));
    auto storage = open();
    QCOMPARE(storage->lastError(), NoError);
    QVERIFY(!QFileInfo::exists(base() + ".bin2.migrating"));
}

void TestZorAuthSealedStorage::deferredInstanceRecoversOnWrite()
{
    auto storage = open(false, true);
    QVERIFY(!storage->isReady());
    ZorLogCapture log;
    QVERIFY(storage->writeValues({{"k", "v"}}, false));
    QCOMPARE(log.count("[ZorSecureStorageStrategy2::write] Recovering unavailable storage as empty"), 1);
    QCOMPARE(open()->read("k"), QString("v"));
}

void TestZorAuthSealedStorage::removeOfAbsentKeyRewrites()
{
    writeLoginWithWorkingStore();
    const QByteArray before = readAll(sealed());
    auto storage = open();
    storage->remove("not there");
    QCOMPARE(storage->lastError(), NoError);
    QVERIFY(readAll(sealed()) != before);
    QCOMPARE(open()->read("zorAccessToken"), QString("access-secret"));
}

void TestZorAuthSealedStorage::fifoNeverBlocks_data()
{
    QTest::addColumn<QString>("fifo");
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<int>("error");
    QTest::newRow("sealed file") << "LoginData.bin2" << false << int(StorageWriteFailed);
    QTest::newRow("sealed file, preserve") << "LoginData.bin2" << true << int(StorageReadFailed);
    QTest::newRow("key file") << ".ZorbelSecureStorageKey.bin" << false << int(NoError);
    QTest::newRow("older INI file") << "LoginData" << false << int(StorageReadFailed);
    QTest::newRow("older INI file, preserve") << "LoginData" << true << int(StorageReadFailed);
}

void TestZorAuthSealedStorage::fifoNeverBlocks()
{
    // A FIFO nobody writes to, where a login file should be, must not hold
    // up the start: it is no login file.
    QFETCH(QString, fifo);
    QFETCH(bool, preserve);
    QFETCH(int, error);
    const QString path = m_dir->filePath(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    m_keys->keys.insert(kKeyName, QByteArray(32, 'k'));
    std::unique_ptr<ZorSecureStorageStrategy2> storage;
    {
        FifoWatchdog watchdog(path);
        storage = open(preserve);
        QVERIFY2(!watchdog.finish(), "the start blocked on the FIFO");
    }
    QCOMPARE(int(storage->lastError()), error);
    QCOMPARE(storage->isReady(), !preserve);
    if (fifo == "LoginData" && !preserve) {
        // Normal mode starts over: the older "file" is gone, as a damaged one would be.
        QCOMPARE(QFileInfo(sealed()).size(), 43);
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    struct stat info;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    if (fifo == ".ZorbelSecureStorageKey.bin")
        QVERIFY(storage->writeValues(kLogin, false));
}

void TestZorAuthSealedStorage::linksAreNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("dangling");
    QTest::newRow("sealed file") << "LoginData.bin2" << false;
    QTest::newRow("sealed file, dangling") << "LoginData.bin2" << true;
    QTest::newRow("key file") << ".ZorbelSecureStorageKey.bin" << false;
    QTest::newRow("key file, dangling") << ".ZorbelSecureStorageKey.bin" << true;
}

void TestZorAuthSealedStorage::linksAreNeverWrittenThrough()
{
    // A link in the login folder pointing out of it is neither read nor
    // written through: the file it points to stays as it was (or absent).
    QFETCH(QString, link);
    QFETCH(bool, dangling);
    QTemporaryDir outside;
    const QString target = outside.filePath("victim");
    if (!dangling)
        QVERIFY(writeAll(target, "not yours"));
    QVERIFY(QFile::link(target, m_dir->filePath(link)));
    if (link.startsWith('.')) {
        // No keyring: the key would go to the key file.
        m_keys->readCode = m_keys->writeCode = m_keys->removeCode = SecureKeyStoreError::Unavailable;
    }
    auto storage = open();
    QVERIFY(!storage->writeValues(kLogin, true));
    QCOMPARE(QFileInfo::exists(target), !dangling);
    if (!dangling)
        QCOMPARE(readAll(target), QByteArray("not yours"));
    QVERIFY(QFileInfo(m_dir->filePath(link)).isSymLink());
}

namespace {
QMap<QString, QString> sixLoginValues()
{
    QMap<QString, QString> values;
    for (const QString &key : ZorSecureStorageStrategy2::legacyLoginKeys())
        values.insert(key, key == "zorUserInfo" ? QString::fromUtf8("{\"nickName\":\"名字\"}") : key + "-value");
    values["zorUserAttributes"] = QString();
    return values;
}
} // namespace

void TestZorAuthSealedStorage::legacyBinMigrates()
{
    const QMap<QString, QString> values = sixLoginValues();
    {
        ZorSecureStorageStrategy legacy(base());
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            legacy.write(it.key(), it.value());
    }
    QVERIFY(writeAll(base(), "[0]\n")); // an INI beside it is removed too, never read
    ZorLogCapture log;
    auto storage = open();
    QCOMPARE(storage->lastError(), NoError);
    QCOMPARE(log.count("Legacy secure storage migration completed"), 1);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QCOMPARE(storage->read(it.key()), it.value());
    QVERIFY(!QFileInfo::exists(base() + ".bin"));
    QVERIFY(!QFileInfo::exists(base()));
    QVERIFY(!QFileInfo::exists(base() + ".bin2.migrating"));
    QCOMPARE(open()->read("zorRefreshToken"), QString("zorRefreshToken-value"));
}

void TestZorAuthSealedStorage::writeLegacyIni(const QMap<QString, QString> &values, bool stripPadding)
{
    const QByteArray legacyKey = QCryptographicHash::hash(QSysInfo::machineUniqueId(), QCryptographicHash::Sha256);
    ZorSecureStorageStrategy namer(m_dir->filePath("namer"));
    QSettings ini(base(), QSettings::IniFormat);
    ini.beginGroup("0");
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        QString encrypted = ZorEncrypt(it.value(), legacyKey);
        if (stripPadding)
            encrypted.remove('=');
        ini.setValue(namer.encryptKey(it.key()), encrypted);
    }
    ini.endGroup();
    ini.sync();
}

void TestZorAuthSealedStorage::writeLegacyBin(const QMap<QString, QString> &values)
{
    ZorSecureStorageStrategy legacy(base());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        legacy.write(it.key(), it.value());
}

void TestZorAuthSealedStorage::legacyIniMigrates()
{
    const QMap<QString, QString> values = sixLoginValues();
    writeLegacyIni(values);
    auto storage = open();
    QCOMPARE(storage->lastError(), NoError);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QCOMPARE(storage->read(it.key()), it.value());
    QVERIFY(!QFileInfo::exists(base()));

    // The older store converts an INI file into its own ".bin" form first.
    init();
    writeLegacyIni(values);
    {
        ZorSecureStorageStrategy legacy(base());
        QCOMPARE(legacy.read("zorAccessToken"), QString("zorAccessToken-value"));
    }
    QVERIFY(!QFileInfo::exists(base()));
    QVERIFY(QFileInfo::exists(base() + ".bin"));
    QCOMPARE(open()->read("zorUserInfo"), values.value("zorUserInfo"));
}

void TestZorAuthSealedStorage::legacyFromOtherMachine()
{
    {
        ZorSecureStorageStrategy legacy(base(), QByteArray("another-machine-id"));
        legacy.write("zorAccessToken", "theirs");
    }
    ZorLogCapture log;
    auto storage = open();
    QCOMPARE(storage->lastError(), StorageCorrupted);
    QCOMPARE(log.count("[ZorSecureStorageStrategy2::loadLegacyBin] Legacy storage contains an unknown key"), 1);
    QVERIFY(storage->isReady());
    QCOMPARE(QFileInfo(sealed()).size(), 43);
    QVERIFY(!QFileInfo::exists(base() + ".bin"));
}

void TestZorAuthSealedStorage::legacyDamaged_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("trailing byte") << "trailing" << "Legacy storage is corrupted";
    QTest::newRow("short value") << "short" << "Cannot decrypt legacy storage";
    QTest::newRow("unpadded ini") << "ini" << "Cannot decrypt legacy INI storage";
    QTest::newRow("count only") << "empty" << "";
    QTest::newRow("empty ini") << "emptyini" << "";
}

void TestZorAuthSealedStorage::legacyDamaged()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    if (damage == "ini") {
        writeLegacyIni({{"zorAccessToken", "x"}}, true);
    } else if (damage == "emptyini") {
        QVERIFY(writeAll(base(), QByteArray()));
    } else if (damage == "empty") {
        QVERIFY(writeAll(base() + ".bin", QByteArray(4, '\0')));
    } else {
        ZorSecureStorageStrategy namer(m_dir->filePath("namer"));
        QByteArray image;
        QDataStream out(&image, QIODevice::WriteOnly);
        out << quint32(1) << namer.encryptKey("zorAccessToken")
            << (damage == "short" ? QByteArray(16, 'x') : ZorEncryptToBin("v", QCryptographicHash::hash(QSysInfo::machineUniqueId(), QCryptographicHash::Sha256)));
        if (damage == "trailing")
            image.append('\0');
        QVERIFY(writeAll(base() + ".bin", image));
    }
    ZorLogCapture log;
    auto storage = open();
    QVERIFY(storage->isReady());
    if (message.isEmpty()) {
        QCOMPARE(storage->lastError(), NoError);
    } else {
        QCOMPARE(storage->lastError(), StorageCorrupted);
        QCOMPARE(log.count(message), 1);
        QCOMPARE(log.count("[ZorSecureStorageStrategy2::initialize] Legacy storage migration failed"), 1);
    }
    QCOMPARE(QFileInfo(sealed()).size(), 43);
    QVERIFY(!QFileInfo::exists(base() + ".bin") && !QFileInfo::exists(base()));
}

void TestZorAuthSealedStorage::interruptedMigrationRunsAgain()
{
    {
        ZorSecureStorageStrategy legacy(base());
        legacy.write("zorAccessToken", "carried");
    }
    // A run that stopped before the rename left a half-written migrating file.
    QVERIFY(writeAll(base() + ".bin2.migrating", "partial"));
    auto storage = open();
    QCOMPARE(storage->lastError(), NoError);
    QCOMPARE(storage->read("zorAccessToken"), QString("carried"));
    QVERIFY(!QFileInfo::exists(base() + ".bin2.migrating"));

    // A run that stopped after the rename: the sealed file wins, leftovers go.
    init();
    writeLoginWithWorkingStore();
    {
        ZorSecureStorageStrategy legacy(base());
        legacy.write("zorAccessToken", "stale");
    }
    QVERIFY(writeAll(base() + ".bin2.migrating", "partial"));
    auto after = open();
    QCOMPARE(after->read("zorAccessToken"), QString("access-secret"));
    QVERIFY(!QFileInfo::exists(base() + ".bin") && !QFileInfo::exists(base() + ".bin2.migrating"));
}

void TestZorAuthSealedStorage::machineStoreKeepsNothing()
{
    ZorLogCapture log;
    {
        ZorMachineDpapiStorage machine(base(), makeFakeKeyStore(m_keys), kKeyName);
        machine.initialize();
        QVERIFY(!machine.isReady());
        QCOMPARE(machine.lastError(), int(KeyStoreUnavailable));
        QVERIFY(!machine.writeValues(kLogin, false));
        QCOMPARE(log.count("[ZorMachineDpapiStorage::writeValues] Login data is unavailable"), 1);
        QCOMPARE(machine.lastError(), int(KeyStoreUnavailable));
        log.clear();
        QVERIFY(!machine.writeValues(kLogin, true));
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(machine.lastError(), int(StorageWriteFailed));
        QVERIFY(machine.read("zorAccessToken").isNull());
        // Nothing to carry over yet.
        QVERIFY(!machine.migrateLegacy());
        QCOMPARE(machine.lastError(), int(StorageCorrupted));
    }
    writeLoginWithWorkingStore();
    const QByteArray sealedBefore = readAll(sealed());
    {
        ZorMachineDpapiStorage machine(base(), makeFakeKeyStore(m_keys), kKeyName);
        QVERIFY(!machine.migrateLegacy());
        QCOMPARE(machine.lastError(), int(StorageWriteFailed));
    }
    m_keys->readCode = SecureKeyStoreError::AccessDenied;
    {
        ZorMachineDpapiStorage machine(base(), makeFakeKeyStore(m_keys), kKeyName);
        QVERIFY(!machine.migrateLegacy());
        QCOMPARE(machine.lastError(), int(KeyStoreAccessDenied));
        QCOMPARE(log.count("[ZorMachineDpapiStorage::migrateLegacy] Legacy storage is unavailable:"), 1);
    }
    QCOMPARE(readAll(sealed()), sealedBefore);
}

void TestZorAuthSealedStorage::installedMachineStoreAnswers()
{
    writeLoginWithWorkingStore();
    const QByteArray sealedBefore = readAll(sealed());
    auto store = open();
    QVERIFY(store->isReady());
    QCOMPARE(store->read("zorAccessToken"), QString("access-secret"));
    store->setMachineStore(std::make_unique<ZorMachineDpapiStorage>(base(), makeFakeKeyStore(m_keys), kKeyName));
    // The delegate answers now: it holds nothing and takes nothing.
    QVERIFY(!store->isReady());
    QCOMPARE(store->lastError(), KeyStoreUnavailable);
    QVERIFY(store->read("zorAccessToken").isEmpty());
    QVERIFY(!store->contains("zorAccessToken"));
    QVERIFY(!store->writeValues(kLogin, true));
    QCOMPARE(store->lastError(), StorageWriteFailed);
    store->write("zorAccessToken", "other");
    store->remove("zorAccessToken");
    store.reset();
    QCOMPARE(readAll(sealed()), sealedBefore);
}

void TestZorAuthSealedStorage::undecryptableLegacyValue_data()
{
    QTest::addColumn<bool>("ini");
    QTest::addColumn<bool>("preserve");
    QTest::newRow(".bin") << false << false;
    QTest::newRow(".bin, preserve") << false << true;
    QTest::newRow("INI") << true << false;
    QTest::newRow("INI, preserve") << true << true;
}

void TestZorAuthSealedStorage::undecryptableLegacyValue()
{
    // A value that does not decrypt is no empty text: nothing is carried
    // over from such a file, and preserve mode keeps every file.
    QFETCH(bool, ini);
    QFETCH(bool, preserve);
    ZorSecureStorageStrategy namer(m_dir->filePath("namer"));
    const QByteArray good = ZorEncryptToBin(QStringLiteral("access-secret"), machineLegacyKey());
    const QByteArray bad = brokenLegacyValue();
    QVERIFY(AesDecrypt(bad.left(16), machineLegacyKey(), bad.right(16)).isNull());
    const QString legacyPath = ini ? base() : base() + ".bin";
    if (ini) {
        QSettings file(legacyPath, QSettings::IniFormat);
        file.beginGroup("0");
        file.setValue(namer.encryptKey("zorAccessToken"), QString::fromLatin1(good.toBase64()));
        file.setValue(namer.encryptKey("zorRefreshToken"), QString::fromLatin1(bad.toBase64()));
        file.endGroup();
        file.sync();
    } else {
        QByteArray image;
        QDataStream out(&image, QIODevice::WriteOnly);
        out << quint32(2) << namer.encryptKey("zorAccessToken") << good << namer.encryptKey("zorRefreshToken") << bad;
        QVERIFY(writeAll(legacyPath, image));
    }
    const QByteArray before = readAll(legacyPath);
    ZorLogCapture log;
    auto storage = open(preserve);
    QCOMPARE(storage->lastError(), StorageCorrupted);
    QCOMPARE(log.count(ini ? "Cannot decrypt legacy INI storage" : "Cannot decrypt legacy storage"), 1);
    QVERIFY(storage->read("zorRefreshToken").isNull());
    if (preserve) {
        QVERIFY(!storage->isReady());
        QCOMPARE(readAll(legacyPath), before);
        QVERIFY(!QFileInfo::exists(sealed()));
    } else {
        QVERIFY(storage->isReady());
        QVERIFY(storage->read("zorAccessToken").isNull());
        QCOMPARE(QFileInfo(sealed()).size(), 43);
        QVERIFY(!QFileInfo::exists(legacyPath));
    }
}

QTEST_GUILESS_MAIN(TestZorAuthSealedStorage)
#include "test_zorauthsealedstorage.moc"
