#include "zorfakekeystore.h"
#include "zorlogcapture.h"
#include "zorsecurekeystore.h"

#include <QtTest>

using namespace SecureKeyStoreError;

namespace {
const QString kName = QStringLiteral("ZorbelSecureStorageKey");
const QByteArray kFileKey(32, '\x11');
const QByteArray kPrimaryKey(32, '\x22');
}

class TestZorAuthKeyStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readDecisions_data();
    void readDecisions();
    void fileLayoutAndMode();
    void promotionMovesTheKeyBack();
    void promotionThatCannotBeVerifiedKeepsTheFile();
    void rejectedFiles_data();
    void rejectedFiles();
    void writeWithoutAnyPlaceFails();
    void removeDecisions_data();
    void removeDecisions();

private:
    QString keyFile() const { return m_dir->filePath(".ZorbelSecureStorageKey.bin"); }
    void writeKeyFile(const QByteArray &key, const QString &name = kName);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestZorAuthKeyStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestZorAuthKeyStore::writeKeyFile(const QByteArray &key, const QString &name)
{
    auto store = CreateFallbackSecureKeyStore(nullptr, keyFile(), false);
    QCOMPARE(store->write(name, key), int(Ok));
}

void TestZorAuthKeyStore::readDecisions_data()
{
    QTest::addColumn<bool>("hasPrimary");
    QTest::addColumn<int>("primaryCode"); // Ok: answers from its keys
    QTest::addColumn<bool>("primaryHasKey");
    QTest::addColumn<QString>("file"); // none, valid, garbage
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("fileRemains");

    QTest::newRow("primary has key") << true << int(Ok) << true << "none" << false << int(Ok) << false;
    QTest::newRow("primary empty") << true << int(Ok) << false << "none" << false << int(NotFound) << false;
    QTest::newRow("locked, no file") << true << int(AccessDenied) << false << "none" << false << int(NotFound) << false;
    QTest::newRow("locked, no file, strict") << true << int(AccessDenied) << false << "none" << true << int(AccessDenied) << false;
    QTest::newRow("absent, no file, strict") << true << int(Unavailable) << false << "none" << true << int(Unavailable) << false;
    QTest::newRow("no primary, no file") << false << int(Ok) << false << "none" << false << int(NotFound) << false;
    QTest::newRow("no primary, no file, strict") << false << int(Ok) << false << "none" << true << int(Unavailable) << false;
    QTest::newRow("no primary, key file") << false << int(Ok) << false << "valid" << false << int(Ok) << true;
    QTest::newRow("locked, key file") << true << int(AccessDenied) << false << "valid" << true << int(Ok) << true;
    QTest::newRow("garbage file, primary has key") << true << int(Ok) << true << "garbage" << false << int(Ok) << false;
    QTest::newRow("garbage file, strict") << true << int(Ok) << true << "garbage" << true << int(Ok) << true;
    QTest::newRow("garbage file, locked, strict") << true << int(AccessDenied) << false << "garbage" << true << int(ReadFailed) << true;
    QTest::newRow("garbage file, primary empty, strict") << true << int(Ok) << false << "garbage" << true << int(ReadFailed) << true;
    QTest::newRow("garbage file, locked") << true << int(AccessDenied) << false << "garbage" << false << int(NotFound) << false;
}

void TestZorAuthKeyStore::readDecisions()
{
    QFETCH(bool, hasPrimary);
    QFETCH(int, primaryCode);
    QFETCH(bool, primaryHasKey);
    QFETCH(QString, file);
    QFETCH(bool, strict);
    QFETCH(int, expected);
    QFETCH(bool, fileRemains);

    auto state = std::make_shared<ZorFakeKeyState>();
    if (primaryHasKey)
        state->keys.insert(kName, kPrimaryKey);
    if (file == "valid")
        writeKeyFile(kFileKey);
    if (file == "garbage") {
        QFile f(keyFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a key file");
    }
    // Codes apply after the setup so a locked primary cannot take the promotion.
    state->readCode = primaryCode;
    state->writeCode = primaryCode;
    auto store = CreateFallbackSecureKeyStore(hasPrimary ? makeFakeKeyStore(state) : nullptr, keyFile(), strict);
    ZorLogCapture log;
    const SecureKeyReadResult result = store->read(kName);
    QCOMPARE(result.error, expected);
    if (expected == Ok)
        QCOMPARE(result.key, file == "valid" ? kFileKey : kPrimaryKey);
    else
        QVERIFY(result.key.isEmpty());
    QCOMPARE(QFileInfo::exists(keyFile()), fileRemains);
    if (primaryCode == AccessDenied && file == "none")
        QVERIFY(log.first("preparing fallback").endsWith("primaryError= 2"));
}

void TestZorAuthKeyStore::fileLayoutAndMode()
{
    auto state = std::make_shared<ZorFakeKeyState>();
    state->writeCode = AccessDenied;
    auto store = CreateFallbackSecureKeyStore(makeFakeKeyStore(state), keyFile(), false);
    ZorLogCapture log;
    QCOMPARE(store->write(kName, kFileKey), int(Ok));
    QVERIFY(log.first("Master key persisted in fallback storage").contains("primaryError= 2"));
    QFile file(keyFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();
    QCOMPARE(image.size(), 115);
    QCOMPARE(image.left(7), QByteArray("ZRK2\x00\x01\x00", 7));
    QCOMPARE(file.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(!image.contains(kName.toUtf8()));
    for (const QString &line : log.lines())
        QVERIFY(!line.contains(m_dir->path()));
}

void TestZorAuthKeyStore::promotionMovesTheKeyBack()
{
    writeKeyFile(kFileKey);
    auto state = std::make_shared<ZorFakeKeyState>();
    auto store = CreateFallbackSecureKeyStore(makeFakeKeyStore(state), keyFile(), false);
    ZorLogCapture log;
    const SecureKeyReadResult first = store->read(kName);
    QCOMPARE(first.error, int(Ok));
    QCOMPARE(first.key, kFileKey);
    QCOMPARE(state->keys.value(kName), kFileKey);
    QVERIFY(!QFileInfo::exists(keyFile()));
    QCOMPARE(log.count("Master key moved back to system storage"), 1);
    const int readsBefore = state->reads;
    QCOMPARE(store->read(kName).key, kFileKey);
    QCOMPARE(state->reads, readsBefore + 1);
}

void TestZorAuthKeyStore::promotionThatCannotBeVerifiedKeepsTheFile()
{
    writeKeyFile(kFileKey);
    auto state = std::make_shared<ZorFakeKeyState>();
    state->readCode = ReadFailed; // writes land, reading back fails
    auto store = CreateFallbackSecureKeyStore(makeFakeKeyStore(state), keyFile(), false);
    ZorLogCapture log;
    QCOMPARE(store->read(kName).key, kFileKey);
    QVERIFY(QFileInfo::exists(keyFile()));
    QCOMPARE(log.count("Cannot verify promoted master key"), 1);
}

void TestZorAuthKeyStore::rejectedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("message");
    QTest::newRow("other name") << "name" << false << "Fallback key file cannot be read";
    QTest::newRow("extra byte") << "extra" << false << "Fallback key file cannot be read";
    QTest::newRow("flag set") << "flag" << false << "Fallback key file cannot be read";
    QTest::newRow("5000 bytes") << "big" << true << "Cannot read fallback key file:";
}

void TestZorAuthKeyStore::rejectedFiles()
{
    QFETCH(QString, damage);
    QFETCH(bool, kept);
    QFETCH(QString, message);
    writeKeyFile(kFileKey, damage == "name" ? QStringLiteral("OtherKey") : kName);
    {
        QFile file(keyFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray image = file.readAll();
        if (damage == "extra")
            image.append('\0');
        if (damage == "flag")
            image[6] = 1;
        if (damage == "big")
            image = QByteArray(5000, 'x');
        file.resize(0);
        file.seek(0);
        file.write(image);
    }
    auto state = std::make_shared<ZorFakeKeyState>();
    state->keys.insert(kName, kPrimaryKey);
    auto store = CreateFallbackSecureKeyStore(makeFakeKeyStore(state), keyFile(), false);
    ZorLogCapture log;
    const SecureKeyReadResult result = store->read(kName);
    QCOMPARE(result.error, int(Ok));
    QCOMPARE(result.key, kPrimaryKey);
    QCOMPARE(QFileInfo::exists(keyFile()), kept);
    QCOMPARE(log.count(message), 1);

    state->keys.clear();
    QCOMPARE(store->read(kName).error, int(NotFound));
}

void TestZorAuthKeyStore::writeWithoutAnyPlaceFails()
{
    QFile blocker(m_dir->filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto store = CreateFallbackSecureKeyStore(nullptr, m_dir->filePath("file/sub/key.bin"), false);
    ZorLogCapture log;
    QCOMPARE(store->write(kName, kFileKey), int(WriteFailed));
    QVERIFY(log.first("Primary and fallback key stores failed").contains("primaryError= 3 fallbackError= 5"));
}

void TestZorAuthKeyStore::removeDecisions_data()
{
    QTest::addColumn<int>("primaryCode");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<int>("expected");
    QTest::newRow("primary only") << int(Ok) << false << int(Ok);
    QTest::newRow("both") << int(Ok) << true << int(Ok);
    QTest::newRow("locked with file") << int(AccessDenied) << true << int(Ok);
    QTest::newRow("locked without file") << int(AccessDenied) << false << int(AccessDenied);
}

void TestZorAuthKeyStore::removeDecisions()
{
    QFETCH(int, primaryCode);
    QFETCH(bool, withFile);
    QFETCH(int, expected);
    if (withFile)
        writeKeyFile(kFileKey);
    auto state = std::make_shared<ZorFakeKeyState>();
    state->keys.insert(kName, kPrimaryKey);
    state->removeCode = primaryCode;
    auto store = CreateFallbackSecureKeyStore(makeFakeKeyStore(state), keyFile(), false);
    QCOMPARE(store->remove(kName), expected);
    QVERIFY(!QFileInfo::exists(keyFile()));
    QCOMPARE(store->remove(QStringLiteral("never stored")), primaryCode == Ok ? int(Ok) : primaryCode);
}

QTEST_GUILESS_MAIN(TestZorAuthKeyStore)
#include "test_zorauthkeystore.moc"
