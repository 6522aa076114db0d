#include "zornetwork.h"
#include "zornetworkreply.h"
#include "zorservicesettings.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QtTest>

namespace {
bool waitGone(QPointer<ZorNetworkReply> reply)
{
    return QTest::qWaitFor([&] { return reply.isNull(); }, 10000);
}
} // namespace

class TestZorNetwork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void networkWaitsForTheFirstRequest();
    void resolve_data();
    void resolve();
    void endpointLookup_data();
    void endpointLookup();
    void duplicateEndpointKeepsFirst();
    void variablesResolvedAtCallTime();
    void unregisteredVariableFailsRequest();
    void dotValuesStayOutOfThePath_data();
    void dotValuesStayOutOfThePath();
    void tokenSupplierOnlyForPost();
    void refusingProxyAnswersOnce();
    void imageDataUrl();
    void serviceSettingOverride();

private:
    ZorTestHttpServer m_server;
    int m_hostCalls = 0;
    QString m_itemId;
};

void TestZorNetwork::initTestCase()
{
    QVERIFY(m_server.listen());
    ZorNetwork *client = ZorNetwork::instance();
    client->registerVariableCallback(
        "API_ENDPOINT",
        [this](const QString &) {
            ++m_hostCalls;
            return m_server.url();
        },
        ZorNetwork::VariableKind::BaseAddress);
    client->registerVariableCallback("invoiceId", [](const QString &) { return QStringLiteral("a b/c?d"); });
    client->registerVariableCallback("{odd", [](const QString &) { return QStringLiteral("v"); });
    client->registerVariableCallback("itemId", [this](const QString &) { return m_itemId; });
}

// Run before any request: the client and its endpoints are set up at the
// program's start, and Qt's network manager (which loads the bearer plug-ins
// and asks the system about its connections) waits for the first request.
void TestZorNetwork::networkWaitsForTheFirstRequest()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(!maps.readAll().contains("/bearer/"), "a bearer plug-in is loaded before any request");
    QVERIFY(!ZorNetwork::instance()->findChild<QNetworkAccessManager *>());
}

void TestZorNetwork::resolve_data()
{
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("hostCalls");
    QTest::addColumn<QStringList>("unresolved");
    const QString base = m_server.url();
    QTest::newRow("no placeholder") << "https://x/y" << "https://x/y" << 0 << QStringList();
    QTest::newRow("base address as is") << "{API_ENDPOINT}/api2/ai" << base + "/api2/ai" << 1 << QStringList();
    QTest::newRow("same placeholder twice") << "{API_ENDPOINT}/{API_ENDPOINT}" << base + "/" + base << 2 << QStringList();
    QTest::newRow("value percent-encoded") << "%1/invoice/{invoiceId}" << "%1/invoice/a%20b%2Fc%3Fd" << 0 << QStringList();
    QTest::newRow("empty braces stay") << "https://x/{}" << "https://x/{}" << 0 << QStringList();
    QTest::newRow("brace inside name") << "https://x/{{odd}" << "https://x/v" << 0 << QStringList();
    QTest::newRow("unknown stays, listed") << "https://x/{nope}/{API_ENDPOINT}" << "https://x/{nope}/" + base << 1
                                           << QStringList{"nope"};
}

void TestZorNetwork::resolve()
{
    QFETCH(QString, urlTemplate);
    QFETCH(QString, expected);
    QFETCH(int, hostCalls);
    QFETCH(QStringList, unresolved);
    m_hostCalls = 0;
    QStringList missing;
    QCOMPARE(ZorNetwork::instance()->resolveUrlVariables(urlTemplate, &missing), expected);
    QCOMPARE(m_hostCalls, hostCalls);
    QCOMPARE(missing, unresolved);
}

void TestZorNetwork::endpointLookup_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("gotReply");
    QTest::addColumn<QString>("warning");   // a pattern for the whole line
    // Only plain names are logged as they are; anything else in its safe form.
    const QString safeUrl = R"("scheme=https? host=127\.0\.0\.1 port=none pathHash=[0-9a-f]{16} urlHash=[0-9a-f]{16}")";
    QTest::newRow("capital scheme is a name (GET)") << "HTTP://127.0.0.1/x?token=secret" << false << false
                                                    << "^GET: Endpoint not found: " + safeUrl + "$";
    QTest::newRow("capital scheme is a name (POST)") << "HTTPS://127.0.0.1/x?token=secret" << true << false
                                                     << "^POST: Endpoint not found: " + safeUrl + "$";
    QTest::newRow("unknown name") << "NoSuchEndpoint" << true << false << R"(^POST: Endpoint not found: "NoSuchEndpoint"$)";
    QTest::newRow("absolute with variable") << "{API_ENDPOINT}/x?token=secret" << false << false
                                            << R"(^GET: Endpoint not found: "[^{}?]*Hash=[0-9a-f]{16}[^{}?]*"$)";
    QTest::newRow("registered") << "Registered" << false << true << "";
}

void TestZorNetwork::endpointLookup()
{
    QFETCH(QString, endpoint);
    QFETCH(bool, post);
    QFETCH(bool, gotReply);
    QFETCH(QString, warning);
    if (!ZorNetwork::instance()->hasEndpoint("Registered"))
        ZorNetwork::instance()->registerEndpoint("Registered", {"{API_ENDPOINT}/registered", false, {}, {}});
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    ZorNetworkReply *reply = nullptr;
    if (post) {
        ZorNetwork::PostParams params;
        params.endpoint = endpoint;
        reply = ZorNetwork::instance()->post(params);
    } else {
        ZorNetwork::GetParams params;
        params.endpoint = endpoint;
        reply = ZorNetwork::instance()->get(params);
    }
    QCOMPARE(reply != nullptr, gotReply);
    if (reply)
        QVERIFY(waitGone(reply));
}

void TestZorNetwork::duplicateEndpointKeepsFirst()
{
    ZorNetwork *client = ZorNetwork::instance();
    client->registerEndpoint("FormulaRec", {"{API_ENDPOINT}/api2/ai/ocr/latexformula", true, {}, {}});
    QTest::ignoreMessage(QtCriticalMsg, R"(ZorNetwork: Endpoint already registered: "FormulaRec")");
    client->registerEndpoint("FormulaRec", {"https://other/", false, {}, {}});
    QCOMPARE(client->getEndpointInfo("FormulaRec").url, QString("{API_ENDPOINT}/api2/ai/ocr/latexformula"));
    QTest::ignoreMessage(QtWarningMsg, R"(Endpoint not found: "Missing")");
    QVERIFY(client->getEndpointInfo("Missing").url.isEmpty());
}

void TestZorNetwork::variablesResolvedAtCallTime()
{
    ZorNetwork *client = ZorNetwork::instance();
    client->registerEndpoint("Invoice", {"{API_ENDPOINT}/invoice/{orderId}", false, {}, {}});
    client->registerVariableCallback("orderId", [](const QString &) { return QStringLiteral("first"); });
    ZorNetwork::GetParams params;
    params.endpoint = "Invoice";
    params.timeoutMs = 5000;
    QPointer<ZorNetworkReply> first = client->get(params);
    client->registerVariableCallback("orderId", [](const QString &) { return QStringLiteral("second"); });
    QPointer<ZorNetworkReply> second = client->get(params);
    QVERIFY(waitGone(first));
    QVERIFY(waitGone(second));
    QStringList targets;
    for (const auto &request : m_server.requests())
        targets << QString::fromUtf8(request.target);
    QVERIFY(targets.contains("/invoice/first"));
    QVERIFY(targets.contains("/invoice/second"));
}

void TestZorNetwork::unregisteredVariableFailsRequest()
{
    m_server.clearRequests();
    ZorNetwork::GetParams params;
    params.endpoint = m_server.url("/{unknownVariable}");
    params.timeoutMs = 5000;
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params);
    QVERIFY(reply);
    QSignalSpy failed(reply, &ZorNetworkReply::replyError);
    QVERIFY(waitGone(reply));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QString("URL variable '{unknownVariable}' is not registered."));
    QCOMPARE(m_server.requests().size(), 0);
}

void TestZorNetwork::dotValuesStayOutOfThePath_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("target");   // empty: nothing may be sent
    // "%2E" does not help: URL parsing decodes it and the HTTP layer drops dot segments.
    QTest::newRow("dot") << "." << QByteArray();
    QTest::newRow("dot dot") << ".." << QByteArray();
    QTest::newRow("three dots") << "..." << QByteArray("/v1/.../items");
    QTest::newRow("leading dot") << ".hidden" << QByteArray("/v1/.hidden/items");
    QTest::newRow("dot dot slash") << "../admin" << QByteArray("/v1/..%2Fadmin/items");
}

void TestZorNetwork::dotValuesStayOutOfThePath()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, target);
    m_itemId = value;
    m_server.clearRequests();
    ZorNetwork::GetParams params;
    params.endpoint = m_server.url("/v1/{itemId}/items");
    params.timeoutMs = 5000;
    if (target.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, R"([ZorNetwork::resolveUrlVariables] Variable value is a dot segment: "itemId")");
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params);
    QVERIFY(reply);
    QSignalSpy failed(reply, &ZorNetworkReply::replyError);
    QVERIFY(waitGone(reply));
    if (target.isEmpty()) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QString("URL variable '{itemId}' would be a dot segment."));
        QCOMPARE(m_server.requests().size(), 0);
    } else {
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().path(), target);
    }
}

void TestZorNetwork::tokenSupplierOnlyForPost()
{
    ZorNetwork *client = ZorNetwork::instance();
    client->registerFetchJWTInterface(nullptr);
    ZorNetwork::EndpointInfo info;
    info.url = "{API_ENDPOINT}/supplied";
    info.needJwtAuth = true;
    info.jwtSupplier = [](QString &) { return QStringLiteral("supplied-token"); };
    client->registerEndpoint("Supplied", info);
    m_server.clearRequests();

    ZorNetwork::PostParams post;
    post.endpoint = "Supplied";
    post.timeoutMs = 5000;
    QVERIFY(waitGone(client->post(post)));
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().at(0).header("authorization"), QByteArray("Bearer supplied-token"));

    // GET ignores the supplier and, without a provider, cannot get a token.
    ZorNetwork::GetParams get;
    get.endpoint = "Supplied";
    get.timeoutMs = 5000;
    ZorNetworkReply *reply = client->get(get);
    QSignalSpy failed(reply, &ZorNetworkReply::replyError);
    QVERIFY(waitGone(reply));
    QCOMPARE(failed.first().first().toString(), QString("JWT interface not available"));
    QCOMPARE(m_server.requests().size(), 1);
}

void TestZorNetwork::refusingProxyAnswersOnce()
{
    const QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", ZorTestHttpServer::closedPort());
    QList<QPair<bool, QString>> answers;
    ZorNetwork::instance()->verifyProxy(proxy, "example.com", 443, 300, this,
                                        [&](bool ok, const QString &message) { answers.append({ok, message}); });
    ZOR_TRY_COMPARE(answers.size(), 1);
    zorTestPause(500); // a pause past the time-out: still one answer
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first, false);
    QVERIFY(!answers.first().second.isEmpty());
    QVERIFY(answers.first().second != QLatin1String("Request timeout"));
}

void TestZorNetwork::imageDataUrl()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(ZorNetwork::imageToBase64Url(image).startsWith("data:image/jpeg;base64,/9j/"));
}

void TestZorNetwork::serviceSettingOverride()
{
    const QString name = ZorServiceSettings::StatisticsHostIntl;
    QCOMPARE(ZorServiceSettings::environmentName(name), QString("ZORBEL_STAT_INTL_URL"));
    QCOMPARE(ZorServiceSettings::environmentName(ZorServiceSettings::RequestHashSeed), QString("ZORBEL_XHASH_SEED"));
    qunsetenv("ZORBEL_STAT_INTL_URL");
    QVERIFY(ZorServiceSettings::value(name).startsWith("https://"));
    ZorServiceSettings::setValue(name, "https://from-settings");
    QCOMPARE(ZorServiceSettings::value(name), QString("https://from-settings"));
    qputenv("ZORBEL_STAT_INTL_URL", "http://127.0.0.1:1");
    QCOMPARE(ZorServiceSettings::value(name), QString("http://127.0.0.1:1"));
    qunsetenv("ZORBEL_STAT_INTL_URL");
}

QTEST_GUILESS_MAIN(TestZorNetwork)
#include "test_zornetwork.moc"
