#include "zornetworkrequestrules_p.h"

#include <zorlogsanitizer.h>

#include <QCoreApplication>
#include <QSysInfo>
#include <QtTest>

using namespace ZorNetworkRules;

class TestZorNetworkRules : public QObject
{
    Q_OBJECT
private slots:
    void requestHash_data();
    void requestHash();
    void sameResourceSameHash();
    void userAgent();
    void jsonError_data();
    void jsonError();
    void credentials_data();
    void credentials();
    void namedAddress_data();
    void namedAddress();
    void logForms_data();
    void logForms();
};

void TestZorNetworkRules::requestHash_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QString>("expected");
    // Published XXH64 vectors: nothing hashed, and "abc".
    QTest::newRow("empty input") << QUrl() << QByteArray() << quint64(0) << "ef46db3751d8e999";
    QTest::newRow("abc as body") << QUrl() << QByteArray("abc") << quint64(0) << "44bc2cf5ad770999";
    QTest::newRow("abc as path") << QUrl("abc") << QByteArray() << quint64(0) << "44bc2cf5ad770999";
    QTest::newRow("path then body is one stream") << QUrl("a") << QByteArray("bc") << quint64(0) << "44bc2cf5ad770999";
    QTest::newRow("leading zero digits are dropped") << QUrl() << QByteArray("49") << quint64(0) << "bfbbc8d2c79f71e";
}

void TestZorNetworkRules::requestHash()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, body);
    QFETCH(quint64, seed);
    QFETCH(QString, expected);
    QCOMPARE(computeRequestHash(url, body, seed), expected);
}

void TestZorNetworkRules::sameResourceSameHash()
{
    const quint64 seed = 42;
    QCOMPARE(computeRequestHash(QUrl("https://h/a%20b"), {}, seed), computeRequestHash(QUrl("https://h/a b"), {}, seed));
    QCOMPARE(computeRequestHash(QUrl("https://h/p?"), {}, seed), computeRequestHash(QUrl("/p?"), {}, seed));
    QVERIFY(computeRequestHash(QUrl("https://h/p?"), {}, seed) != computeRequestHash(QUrl("https://h/p"), {}, seed));
    QVERIFY(computeRequestHash(QUrl("https://h/p"), "1", seed) != computeRequestHash(QUrl("https://h/p"), "2", seed));
    QVERIFY(computeRequestHash(QUrl("https://h/p"), "1", seed) != computeRequestHash(QUrl("https://h/p"), "1", 0));
}

void TestZorNetworkRules::userAgent()
{
    QCoreApplication::setApplicationVersion("1.2.3");
    qApp->setProperty("AppLanguage", QVariant());
    qApp->setProperty("AppDistRegion", QVariant());
    const QString arch = QSysInfo::currentCpuArchitecture();
    const QString system = "Linux " + QSysInfo::kernelVersion();
    QCOMPARE(buildUserAgent(), QString("Zorbel;1.2.3;en-us;%1;%2;;en-us").arg(system, arch));
    qApp->setProperty("AppLanguage", "zh-cn");
    qApp->setProperty("AppDistRegion", "cn");
    QCOMPARE(buildUserAgent(), QString("Zorbel;1.2.3;zh-cn;%1;%2;cn;zh-cn").arg(system, arch));
}

void TestZorNetworkRules::jsonError_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << QByteArray(R"({"error":"quota"})") << true << "quota";
    QTest::newRow("null is no error") << QByteArray(R"({"error":null,"data":1})") << false << "";
    QTest::newRow("empty string is no error") << QByteArray(R"({"error":""})") << false << "";
    QTest::newRow("false is no error") << QByteArray(R"({"error":false})") << false << "";
    QTest::newRow("empty object is no error") << QByteArray(R"({"error":{}})") << false << "";
    QTest::newRow("number") << QByteArray(R"({"error":42})") << true << "42";
    QTest::newRow("object") << QByteArray(R"({"error":{"code":7}})") << true << R"({"code":7})";
    QTest::newRow("no key") << QByteArray(R"({"data":1})") << false << "";
    QTest::newRow("array answer") << QByteArray(R"([{"error":"x"}])") << false << "";
    QTest::newRow("plain text") << QByteArray("error") << false << "";
}

void TestZorNetworkRules::jsonError()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, present);
    QFETCH(QString, text);
    const JsonError error = readJsonError(body);
    QCOMPARE(error.present, present);
    QCOMPARE(error.text, text);
}

void TestZorNetworkRules::credentials_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://api.example.com/x" << true;
    QTest::newRow("http remote") << "http://api.example.com/x" << false;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8080/x" << true;
    QTest::newRow("http localhost") << "http://localhost/x" << true;
    QTest::newRow("http private lan") << "http://192.168.1.2/x" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
}

void TestZorNetworkRules::credentials()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(mayCarryCredentials(QUrl(url)), allowed);
}

void TestZorNetworkRules::logForms_data()
{
    using namespace ZorLogSanitizer;
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("expected");
    const QString pathHash = Detail::HashForLog("/v1/items");
    QTest::newRow("empty text") << SafeTextForLog(QString()) << "charSize=0 textHash=empty";
    QTest::newRow("text") << SafeTextForLog("abc") << "charSize=3 textHash=72ea75ce2ec302d6";
    QTest::newRow("explicit port")
        << SafeUrlForLog(QUrl("https://api.example.com:8443/v1/items"))
        << QString("scheme=https host=api.example.com port=8443 pathHash=%1 urlHash=%2")
               .arg(pathHash, Detail::HashForLog("https://api.example.com:8443/v1/items"));
    QTest::newRow("no port") << SafeUrlForLog(QUrl("https://api.example.com/v1/items?q=secret"))
                             << QString("scheme=https host=api.example.com port=none pathHash=%1 urlHash=%2")
                                    .arg(pathHash, Detail::HashForLog("https://api.example.com/v1/items?q=secret"));
    QTest::newRow("relative") << SafeUrlForLog(QUrl("v1/items"))
                              << QString("urlHash=%1 valid=false").arg(Detail::HashForLog("v1/items"));
    QTest::newRow("empty text url") << SafeUrlForLog(QString()) << "empty";
}

void TestZorNetworkRules::logForms()
{
    QFETCH(QString, form);
    QFETCH(QString, expected);
    QCOMPARE(form, expected);
}

void TestZorNetworkRules::namedAddress_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<QString>("refusal"); // a word of it; empty: fetched
    const QString outside = QStringLiteral("https://api.example.com/api2/ai/tts/synthesize");
    const QString local = QStringLiteral("http://127.0.0.1:8080/api2");
    QTest::newRow("https to a public address") << "https://cdn.example.com/a.mp3" << outside
                                               << QStringList{"93.184.216.34"} << "";
    QTest::newRow("plain http") << "http://cdn.example.com/a.mp3" << outside << QStringList() << "https";
    QTest::newRow("not a web address") << "ftp://cdn.example.com/a.mp3" << local << QStringList() << "web address";
    QTest::newRow("loopback v4") << "https://127.0.0.2/a" << outside << QStringList() << "private";
    QTest::newRow("loopback v6") << "https://[::1]/a" << outside << QStringList() << "private";
    QTest::newRow("localhost") << "https://localhost:9/a" << outside << QStringList() << "private";
    QTest::newRow("10/8") << "https://10.1.2.3/a" << outside << QStringList() << "private";
    QTest::newRow("172.16/12") << "https://172.31.255.1/a" << outside << QStringList() << "private";
    QTest::newRow("172.32 is public") << "https://172.32.0.1/a" << outside << QStringList() << "";
    QTest::newRow("192.168/16") << "https://192.168.1.1/a" << outside << QStringList() << "private";
    QTest::newRow("link-local") << "https://169.254.169.254/latest" << outside << QStringList() << "private";
    QTest::newRow("fc00::/7") << "https://[fd12::1]/a" << outside << QStringList() << "private";
    QTest::newRow("mapped loopback") << "https://[::ffff:127.0.0.1]/a" << outside << QStringList() << "private";
    QTest::newRow("name resolving to a private address")
        << "https://inside.example.com/a" << outside << QStringList{"93.184.216.34", "10.0.0.7"} << "private";
    QTest::newRow("service on this machine: loopback http") << "http://127.0.0.1:8080/a.wav" << local << QStringList()
                                                            << "";
    QTest::newRow("service on a private network") << "http://10.0.0.5/a" << "https://10.0.0.4/api" << QStringList()
                                                  << "";
}

void TestZorNetworkRules::namedAddress()
{
    QFETCH(QString, named);
    QFETCH(QString, service);
    QFETCH(QStringList, resolved);
    QFETCH(QString, refusal);
    QList<QHostAddress> addresses;
    for (const QString &address : resolved)
        addresses.append(QHostAddress(address));
    const QString given = namedAddressRefusal(QUrl(named), QUrl(service), addresses);
    if (refusal.isEmpty())
        QVERIFY2(given.isEmpty(), qPrintable(given));
    else
        QVERIFY2(given.contains(refusal), qPrintable(given));
}

QTEST_GUILESS_MAIN(TestZorNetworkRules)
#include "test_zornetworkrules.moc"
