#include "zorcipher.h"
#include "zorlocalstorage.h"

#include <QtTest>

#include <stdexcept>

class TestZorCipher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sizes_data();
    void sizes();
    void freshIvEachTime();
    void textRoundTrips_data();
    void textRoundTrips();
    void decryptionStopsAtNul();
    void shortOrDamagedInputGivesEmpty_data();
    void shortOrDamagedInputGivesEmpty();
    void misuseThrows();
    void failedPassIsNullEmptyTextIsNot();

private:
    QTemporaryDir m_dir;
    const QByteArray m_key = QByteArray(32, 'k');
};

void TestZorCipher::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
}

void TestZorCipher::sizes_data()
{
    QTest::addColumn<int>("plainSize");
    QTest::addColumn<int>("sealedSize");
    QTest::newRow("empty") << 0 << 32;
    QTest::newRow("one") << 1 << 32;
    QTest::newRow("fifteen") << 15 << 32;
    QTest::newRow("one block") << 16 << 48;
    QTest::newRow("seventeen") << 17 << 48;
    QTest::newRow("hundred") << 100 << 128;
}

void TestZorCipher::sizes()
{
    QFETCH(int, plainSize);
    QFETCH(int, sealedSize);
    const QByteArray plain(plainSize, 'p');
    const QByteArray sealed = ZorEncrypt(plain, m_key);
    QCOMPARE(sealed.size(), sealedSize);
    QCOMPARE(ZorDecrypt(sealed, m_key), plain);
    QCOMPARE(LocalEncrypt(plain).size(), sealedSize);
    QCOMPARE(LocalDecrypt(LocalEncrypt(plain)), plain);
    if (plainSize == 0) {
        const QString text = ZorEncrypt(QString(), m_key);
        QCOMPARE(text.size(), 44);
        QVERIFY(text.endsWith('=') && !text.endsWith("=="));
    }
}

void TestZorCipher::freshIvEachTime()
{
    const QByteArray plain("same input");
    const QByteArray a = ZorEncrypt(plain, m_key);
    const QByteArray b = ZorEncrypt(plain, m_key);
    QVERIFY(a != b);
    QVERIFY(a.right(16) != b.right(16));
    QCOMPARE(ZorDecrypt(a, m_key), plain);
    QCOMPARE(ZorDecrypt(b, m_key), plain);
    QVERIFY(GenerateRandomByteArray(16) != GenerateRandomByteArray(16));
}

void TestZorCipher::textRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "app-key-123";
    QTest::newRow("non-ascii") << QString::fromUtf8("密钥 ключ 🔑 é");
    QTest::newRow("long") << QString("x").repeated(1000);
}

void TestZorCipher::textRoundTrips()
{
    QFETCH(QString, text);
    QCOMPARE(ZorDecrypt(ZorEncrypt(text, m_key), m_key), text);
    QCOMPARE(ZorDecrypt(ZorEncryptToBin(text, m_key), m_key), text.toUtf8());
    const QString local = LocalEncrypt(text);
    QVERIFY(local != text);
    QCOMPARE(LocalDecrypt(local), text);
    QCOMPARE(LocalEncrypt(QString()), QString());
    QCOMPARE(LocalDecrypt(QString()), QString());
}

void TestZorCipher::decryptionStopsAtNul()
{
    const QByteArray withNul("before\0after", 12);
    const QString sealed = QString::fromLatin1(ZorEncrypt(withNul, m_key).toBase64());
    QCOMPARE(ZorDecrypt(sealed, m_key), QString("before"));
    QCOMPARE(LocalDecrypt(QString::fromLatin1(LocalEncrypt(withNul).toBase64())), QString("before"));
}

void TestZorCipher::shortOrDamagedInputGivesEmpty_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("five bytes") << QByteArray(5, 'x');
    QTest::newRow("iv only") << QByteArray(16, 'x');
    QTest::newRow("bad padding") << QByteArray(48, 'x');
}

void TestZorCipher::shortOrDamagedInputGivesEmpty()
{
    QFETCH(QByteArray, data);
    QVERIFY(ZorDecrypt(data, m_key).isEmpty());
    QVERIFY(LocalDecrypt(data).isEmpty());
    const QString text = QString::fromLatin1(data.toBase64());
    QVERIFY(ZorDecrypt(text, m_key).isEmpty());
    QVERIFY(LocalDecrypt(text).isEmpty());
}

void TestZorCipher::misuseThrows()
{
    QVERIFY_EXCEPTION_THROWN(AesEncrypt("x", QByteArray(31, 'k'), QByteArray(16, 'i')), std::runtime_error);
    QVERIFY_EXCEPTION_THROWN(AesDecrypt("x", m_key, QByteArray(12, 'i')), std::runtime_error);
    QVERIFY_EXCEPTION_THROWN(GenerateRandomByteArray(10), std::invalid_argument);
    QCOMPARE(GenerateRandomByteArray(0).size(), 0);
}

void TestZorCipher::failedPassIsNullEmptyTextIsNot()
{
    // Callers tell "could not decrypt" from "decrypted to nothing" this way.
    const QByteArray iv(16, 'i');
    const QByteArray empty = AesEncrypt(QByteArray(), m_key, iv);
    QCOMPARE(empty.size(), 16);
    const QByteArray plain = AesDecrypt(empty, m_key, iv);
    QVERIFY(plain.isEmpty());
    QVERIFY(!plain.isNull());
    QByteArray badIv = iv;
    badIv[15] = char(badIv[15] ^ 0x10); // the padding byte now reads 0
    QVERIFY(AesDecrypt(empty, m_key, badIv).isNull());
}

QTEST_GUILESS_MAIN(TestZorCipher)
#include "test_zorcipher.moc"
