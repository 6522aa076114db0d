// The proxy setting without a Secret Service: reading and writing the
// setting text, the password kept out of it, applying it to Qt, and the
// verifier against local stubs (a CONNECT proxy, a closed port, a silent
// server).

#include "networkproxyutils.h"
#include "zorproxysecret.h"

#include "confstorage.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class TestNetworkProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fromJson_data();
    void fromJson();
    void toJsonNeverHoldsThePassword();
    void clearPasswordLeavesTheSetting();
    void apply_data();
    void apply();
    void verifier_data();
    void verifier();
};

void TestNetworkProxy::initTestCase()
{
    // No bus at all: no Secret Service can answer.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorbel-test-bus");
    ZorProxySecret::store(QString());
}

void TestNetworkProxy::fromJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("empty") << "" << 0 << "" << 0;
    QTest::newRow("plain text") << "socks5://host" << 0 << "" << 0;
    QTest::newRow("array") << "[1,2]" << 0 << "" << 0;
    QTest::newRow("empty object") << "{}" << 0 << "" << 0;
    QTest::newRow("socks5") << R"({"type":1,"host":"proxy.lan","port":1080,"username":"u","password":""})" << 1
                            << "proxy.lan" << 1080;
    QTest::newRow("type out of range") << R"({"type":7,"host":"h","port":1})" << 0 << "h" << 1;
    QTest::newRow("negative type") << R"({"type":-1})" << 0 << "" << 0;
    QTest::newRow("wrong field types") << R"({"type":"3","host":5,"port":"80"})" << 0 << "" << 0;
}

void TestNetworkProxy::fromJson()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, port);
    const NetworkProxyParams params = NetworkProxyParams::fromJson(text);
    QCOMPARE(params.type, type);
    QCOMPARE(params.host, host);
    QCOMPARE(params.port, port);
}

void TestNetworkProxy::toJsonNeverHoldsThePassword()
{
    QCOMPARE(NetworkProxyParams().toJson(),
        QStringLiteral(R"({"host":"","password":"","port":0,"type":0,"username":""})"));
    NetworkProxyParams params;
    params.type = 3;
    params.password = QStringLiteral("s3cret");
    QVERIFY(!params.toJson().contains(QStringLiteral("s3cret")));
    QVERIFY(!params.storePassword());
    QVERIFY(!ZorProxySecret::lastUsedSecretService());
    // Kept for this run: the text without a password gives it back.
    QCOMPARE(NetworkProxyParams::fromJson(params.toJson()).password, QStringLiteral("s3cret"));
    ZorProxySecret::store(QString());
}

void TestNetworkProxy::clearPasswordLeavesTheSetting()
{
    QString setting = QStringLiteral(R"({"type":3,"host":"h","port":8080,"username":"u","password":"legacy"})");
    ConfStorage::instance()->addConf(QStringLiteral("System.Network Proxy.NetworkProxy"), &setting);
    ApplyConfigProxyToAppliction();
    QVERIFY(!setting.contains(QStringLiteral("legacy")));
    QCOMPARE(NetworkProxyParams::fromJson(setting).password, QStringLiteral("legacy"));
    QCOMPARE(QNetworkProxy::applicationProxy().password(), QStringLiteral("legacy"));
    ConfStorage::instance()->mConfValues.remove(QStringLiteral("System.Network Proxy.NetworkProxy"));
    ZorProxySecret::store(QString());
}

void TestNetworkProxy::apply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("system");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("log");
    QTest::newRow("empty: system") << "" << true << 0 << "" << "Using system proxy configuration";
    QTest::newRow("no proxy drops host and port") << R"({"type":2,"host":"h","port":3128})" << false << 2 << ""
                                                  << "Applied proxy type 2";
    QTest::newRow("socks5 with password") << R"({"type":1,"host":"h","port":1080,"username":"name"})" << false << 1
                                          << "h" << "Applied proxy type 1";
}

static QStringList gLog;
static void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    gLog << message;
}

void TestNetworkProxy::apply()
{
    QFETCH(QString, text);
    QFETCH(bool, system);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(QString, log);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("old"), 1));
    ZorProxySecret::store(QStringLiteral("pa55word"));
    gLog.clear();
    QtMessageHandler previous = qInstallMessageHandler(&captureLog);
    applyProxySettingText(text);
    qInstallMessageHandler(previous);
    QCOMPARE(QNetworkProxyFactory::usesSystemConfiguration(), system);
    if (!system) {
        QCOMPARE(int(QNetworkProxy::applicationProxy().type()), type);
        QCOMPARE(QNetworkProxy::applicationProxy().hostName(), host);
    }
    QVERIFY(gLog.join(QLatin1Char('\n')).contains(log));
    for (const QString &line : qAsConst(gLog)) {
        QVERIFY(!line.contains(QStringLiteral("pa55word")));
        QVERIFY(!line.contains(QStringLiteral("name")));
    }
    ZorProxySecret::store(QString());
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestNetworkProxy::verifier_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("error");
    QTest::newRow("proxy accepts") << "ok" << true << "";
    QTest::newRow("proxy refused") << "closed" << false << "*";
    QTest::newRow("proxy silent") << "silent" << false << "Request timeout";
}

void TestNetworkProxy::verifier()
{
    QFETCH(QString, kind);
    QFETCH(bool, success);
    QFETCH(QString, error);
    QTcpServer proxy;
    QVERIFY(proxy.listen(QHostAddress::LocalHost));
    if (kind == QLatin1String("ok")) {
        connect(&proxy, &QTcpServer::newConnection, &proxy, [&proxy] {
            QTcpSocket *socket = proxy.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (socket->readAll().startsWith("CONNECT 127.0.0.1:443"))
                    socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            });
        });
    }
    NetworkProxyParams params;
    params.type = QNetworkProxy::HttpProxy;
    params.host = QStringLiteral("127.0.0.1");
    params.port = kind == QLatin1String("closed") ? ZorTestHttpServer::closedPort() : proxy.serverPort();
    NetworkProxyVerifier verifier(params);
    verifier.setTarget(QStringLiteral("127.0.0.1"), 443);
    verifier.setTimeoutMs(500);
    QSignalSpy answers(&verifier, &NetworkProxyVerifier::sigVerified);
    verifier.verify();
    ZOR_TRY_COMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toBool(), success);
    const QString message = answers.at(0).at(1).toString();
    if (error == QLatin1String("*"))
        QVERIFY(!message.isEmpty());
    else
        QCOMPARE(message, error);
    // A pause past the 500 ms time-out: no second answer follows.
    zorTestPause(600);
    QCOMPARE(answers.count(), 1);
}

QTEST_GUILESS_MAIN(TestNetworkProxy)
#include "test_networkproxy.moc"
