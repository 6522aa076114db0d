#include "zoraesgcm.h"
#include "zorlogcapture.h"

#include <QtTest>

class TestZorAesGcm : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void wrongKeySizeIsRefused();
    void flippedBitFails_data();
    void flippedBitFails();
    void badNonceSizeIsRefused();
    void randomBytes();

private:
    const QByteArray m_key = QByteArray(32, '\x42');
};

void TestZorAesGcm::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("aad");
    QTest::newRow("empty, no aad") << QByteArray() << QByteArray();
    QTest::newRow("empty, aad") << QByteArray() << QByteArray("header");
    QTest::newRow("text, aad") << QByteArray("login data") << QByteArray("header");
    QTest::newRow("large") << QByteArray(100000, 'z') << QByteArray();
}

void TestZorAesGcm::roundTrip()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, aad);
    ZorAesGcmEncryptedData sealed;
    QVERIFY(ZorAesGcmEncrypt(plain, m_key, aad, sealed));
    QCOMPARE(sealed.nonce.size(), 12);
    QCOMPARE(sealed.tag.size(), 16);
    QCOMPARE(sealed.ciphertext.size(), plain.size());
    if (!plain.isEmpty())
        QVERIFY(sealed.ciphertext != plain);
    QByteArray opened("stale");
    QVERIFY(ZorAesGcmDecrypt(sealed, m_key, aad, opened));
    QCOMPARE(opened, plain);
    ZorAesGcmEncryptedData again;
    QVERIFY(ZorAesGcmEncrypt(plain, m_key, aad, again));
    QVERIFY(again.nonce != sealed.nonce);
}

void TestZorAesGcm::wrongKeySizeIsRefused()
{
    ZorLogCapture log;
    ZorAesGcmEncryptedData sealed;
    sealed.nonce = "x";
    QVERIFY(!ZorAesGcmEncrypt("data", QByteArray(31, 'k'), QByteArray(), sealed));
    QVERIFY(sealed.nonce.isEmpty() && sealed.ciphertext.isEmpty() && sealed.tag.isEmpty());
    QCOMPARE(log.count("[ZorAesGcm::ZorAesGcmEncrypt] Invalid encryption parameters"), 1);
}

void TestZorAesGcm::flippedBitFails_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("nonce") << 0;
    QTest::newRow("ciphertext") << 1;
    QTest::newRow("tag") << 2;
    QTest::newRow("associated data") << 3;
    QTest::newRow("key") << 4;
}

void TestZorAesGcm::flippedBitFails()
{
    QFETCH(int, field);
    const QByteArray aad("header");
    ZorAesGcmEncryptedData sealed;
    QVERIFY(ZorAesGcmEncrypt("secret payload", m_key, aad, sealed));
    QByteArray key = m_key;
    QByteArray otherAad = aad;
    QByteArray *target[] = {&sealed.nonce, &sealed.ciphertext, &sealed.tag, &otherAad, &key};
    (*target[field])[0] = char((*target[field])[0] ^ 0x01);
    ZorLogCapture log;
    QByteArray opened("stale");
    QVERIFY(!ZorAesGcmDecrypt(sealed, key, otherAad, opened));
    QVERIFY(opened.isEmpty());
    QCOMPARE(log.count("[ZorAesGcm::ZorAesGcmDecrypt] Authentication failed"), 1);
}

void TestZorAesGcm::badNonceSizeIsRefused()
{
    ZorAesGcmEncryptedData sealed;
    QVERIFY(ZorAesGcmEncrypt("x", m_key, QByteArray(), sealed));
    sealed.nonce.chop(1);
    ZorLogCapture log;
    QByteArray opened;
    QVERIFY(!ZorAesGcmDecrypt(sealed, m_key, QByteArray(), opened));
    QCOMPARE(log.count("[ZorAesGcm::ZorAesGcmDecrypt] Invalid encrypted data parameters"), 1);
}

void TestZorAesGcm::randomBytes()
{
    QByteArray out("keep");
    ZorLogCapture log;
    QVERIFY(!ZorGenerateSecureRandom(0, out));
    QCOMPARE(out, QByteArray("keep"));
    QVERIFY(log.first("Invalid random byte count:").endsWith(" 0"));
    QByteArray a;
    QByteArray b;
    QVERIFY(ZorGenerateSecureRandom(32, a));
    QVERIFY(ZorGenerateSecureRandom(32, b));
    QCOMPARE(a.size(), 32);
    QVERIFY(a != b);
}

QTEST_GUILESS_MAIN(TestZorAesGcm)
#include "test_zoraesgcm.moc"
