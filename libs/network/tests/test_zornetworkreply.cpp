#include "zorlogcapture.h"
#include "zornetwork.h"
#include "zornetworkinterfacefetchjwt.h"
#include "zornetworkreply.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QtTest>

namespace {

// A provider that answers as told: at once, never, or with a failure.
class TestJwtProvider : public ZorNetworkInterfaceFetchJWT
{
public:
    enum Mode { Answer, Silent, Fail };
    TestJwtProvider(Mode mode, QString token, QObject *parent)
        : ZorNetworkInterfaceFetchJWT(parent), m_mode(mode), m_token(std::move(token))
    {
    }
    void fetchJWT() override
    {
        ++s_fetches;
        if (m_mode == Answer)
            emit sigJwtFetched(m_token);
        else if (m_mode == Fail)
            emit sigJwtFetchFailed(QStringLiteral("expired"));
    }
    static int s_fetches;
    static QPointer<TestJwtProvider> s_last;

private:
    Mode m_mode;
    QString m_token;
};
int TestJwtProvider::s_fetches = 0;
QPointer<TestJwtProvider> TestJwtProvider::s_last;

void useProvider(TestJwtProvider::Mode mode, const QString &token = QStringLiteral("tok"))
{
    TestJwtProvider::s_fetches = 0;
    ZorNetwork::instance()->registerFetchJWTInterface([mode, token](QObject *parent) {
        auto *provider = new TestJwtProvider(mode, token, parent);
        TestJwtProvider::s_last = provider;
        return provider;
    });
}

// Both signals of a reply, and its lifetime.
struct Outcome {
    explicit Outcome(ZorNetworkReply *reply)
        : reply(reply), finished(reply, &ZorNetworkReply::replyFinished), failed(reply, &ZorNetworkReply::replyError)
    {
    }
    bool waitEnded(int ms = 10000) { return QTest::qWaitFor([this] { return reply.isNull(); }, ms); }
    int signalCount() const { return finished.count() + failed.count(); }
    QString error() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }

    QPointer<ZorNetworkReply> reply;
    QSignalSpy finished;
    QSignalSpy failed;
};

} // namespace

class TestZorNetworkReply : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void outcome_data();
    void outcome();
    void transientRetries_data();
    void transientRetries();
    void receivedPostNotResent_data();
    void receivedPostNotResent();
    void retryableTable_data();
    void retryableTable();
    void requestPhaseTimesOut();
    void suppliedTokenReusedOnRetries();
    void multipartNeverRetried();
    void receiverEndsReply_data();
    void receiverEndsReply();
    void tokenPhaseTimesOut();
    void tokenIsAskedOnEveryAttempt();
    void tokenNeverGoesOverPlainHttpToRemoteHost();
    void tokenRedirectToOtherHostRefused();
    void redirectWithoutTokenFollowed();
    void oversizedResponseRejected();
    void requestQueryReplacesUrlQuery();
    void identityHeaders();
    void logsHoldNoPrivateData();

private:
    ZorTestHttpServer *m_server = nullptr;
};

void TestZorNetworkReply::init()
{
    m_server = new ZorTestHttpServer(this);
    QVERIFY(m_server->listen());
    ZorNetwork::instance()->registerFetchJWTInterface(nullptr);
    ZorNetwork::instance()->setMaxResponseBytes(ZorNetwork::kDefaultMaxResponseBytes);
}

void TestZorNetworkReply::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

void TestZorNetworkReply::outcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("checkJsonError");
    QTest::addColumn<bool>("expectFinished");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("200 object") << 200 << QByteArray(R"({"data":1})") << true << true << "";
    QTest::newRow("200 error string") << 200 << QByteArray(R"({"error":"quota"})") << true << false << "mapped:quota";
    QTest::newRow("200 error string unchecked") << 200 << QByteArray(R"({"error":"quota"})") << false << true << "";
    QTest::newRow("200 error null") << 200 << QByteArray(R"({"error":null,"data":1})") << true << true << "";
    QTest::newRow("200 error number") << 200 << QByteArray(R"({"error":3})") << true << false << "mapped:3";
    QTest::newRow("200 array") << 200 << QByteArray(R"([1,2])") << true << true << "";
    QTest::newRow("200 plain text") << 200 << QByteArray("hello") << true << true << "";
    QTest::newRow("400 error string") << 400 << QByteArray(R"({"error":"denied"})") << true << false << "mapped:denied";
    QTest::newRow("404 plain") << 404 << QByteArray("gone") << true << false << "qt";
}

void TestZorNetworkReply::outcome()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, checkJsonError);
    QFETCH(bool, expectFinished);
    QFETCH(QString, expectedError);

    const QString name = QStringLiteral("Outcome%1").arg(QTest::currentDataTag());
    ZorNetwork::EndpointInfo info;
    info.url = m_server->url("/api/outcome");
    info.errorTextMapper = [](const QString &text) { return QStringLiteral("mapped:") + text; };
    ZorNetwork::instance()->registerEndpoint(name, info);
    m_server->setHandler([&](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(body, status); });

    ZorNetwork::GetParams params;
    params.endpoint = name;
    params.timeoutMs = 5000;
    params.checkJsonError = checkJsonError;
    Outcome outcome(ZorNetwork::instance()->get(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.signalCount(), 1);
    QCOMPARE(outcome.finished.count(), expectFinished ? 1 : 0);
    if (expectFinished) {
        QCOMPARE(outcome.finished.first().first().toByteArray(), body);
    } else if (expectedError == QLatin1String("qt")) {
        // Qt's own text, passed through the mapper.
        QVERIFY(outcome.error().startsWith("mapped:"));
        QVERIFY(outcome.error().size() > QString("mapped:").size());
    } else {
        QCOMPARE(outcome.error(), expectedError);
    }
}

void TestZorNetworkReply::transientRetries_data()
{
    QTest::addColumn<bool>("refusedPort");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<int>("attempts");
    QTest::newRow("503 retried") << false << 503 << true << 3;
    QTest::newRow("500 not retried") << false << 500 << true << 1;
    QTest::newRow("503 without retries") << false << 503 << false << 1;
    QTest::newRow("refused port retried") << true << 0 << true << 3;
}

void TestZorNetworkReply::transientRetries()
{
    QFETCH(bool, refusedPort);
    QFETCH(int, status);
    QFETCH(bool, retry);
    QFETCH(int, attempts);

    int jwtAttempts = 0;
    // A refused port is counted through the token provider, asked once per attempt.
    useProvider(TestJwtProvider::Answer);
    m_server->setHandler([&](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}", status); });
    const QString url = refusedPort ? QStringLiteral("http://127.0.0.1:%1/x").arg(ZorTestHttpServer::closedPort())
                                    : m_server->url("/x");
    const QString name = QStringLiteral("Retry%1").arg(QTest::currentDataTag());
    ZorNetwork::EndpointInfo info;
    info.url = url;
    info.needJwtAuth = true;
    ZorNetwork::instance()->registerEndpoint(name, info);

    ZorNetwork::PostParams params;
    params.endpoint = name;
    params.body = "{}";
    params.timeoutMs = 5000;
    params.retryTransientErrors = retry;
    QElapsedTimer clock;
    clock.start();
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    jwtAttempts = TestJwtProvider::s_fetches;
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.finished.count(), 0);
    QCOMPARE(jwtAttempts, attempts);
    if (!refusedPort)
        QCOMPARE(m_server->requests().size(), attempts);
    if (attempts == 3)
        QVERIFY2(clock.elapsed() >= 1500, "retries wait 500 ms, then 1000 ms");
}

void TestZorNetworkReply::receivedPostNotResent_data()
{
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("time-out") << true << QStringLiteral("Request timeout");
    QTest::newRow("connection dropped after the request") << false << QString();
}

// The server may have acted on a POST that timed out or whose connection
// dropped: sending it again could do the work twice.
void TestZorNetworkReply::receivedPostNotResent()
{
    QFETCH(bool, hang);
    QFETCH(QString, expectedError);
    m_server->setHandler([hang](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response = ZorTestHttpResponse::json(R"({"ok":true})");
        response.hang = hang;
        response.cutAfterBytes = hang ? -1 : 0;
        return response;
    });
    ZorNetwork::PostParams params;
    params.endpoint = m_server->url("/work");
    params.body = "{}";
    params.timeoutMs = 300;
    params.retryTransientErrors = true;
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.failed.count(), 1);
    if (!expectedError.isEmpty())
        QCOMPARE(outcome.error(), expectedError);
    // A pause past any retry: none is sent.
    zorTestPause(1700);
    QCOMPARE(m_server->requests().size(), 1);
}

void TestZorNetworkReply::retryableTable_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("retryable");
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << 0 << true;
    QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << 0 << true;
    QTest::newRow("proxy timeout") << int(QNetworkReply::ProxyTimeoutError) << 0 << true;
    QTest::newRow("503") << int(QNetworkReply::ServiceUnavailableError) << 503 << true;
    QTest::newRow("unknown without status") << int(QNetworkReply::UnknownNetworkError) << 0 << true;
    QTest::newRow("unknown with status") << int(QNetworkReply::UnknownNetworkError) << 502 << false;
    QTest::newRow("500") << int(QNetworkReply::InternalServerError) << 500 << false;
    QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << 0 << false;
    QTest::newRow("tls") << int(QNetworkReply::SslHandshakeFailedError) << 0 << false;
}

void TestZorNetworkReply::retryableTable()
{
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(bool, retryable);
    QCOMPARE(ZorNetworkReply::isRetryableNetworkError(error, status), retryable);
}

void TestZorNetworkReply::requestPhaseTimesOut()
{
    m_server->setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.hang = true;
        return response;
    });
    ZorNetwork::EndpointInfo info;
    info.url = m_server->url("/slow");
    info.errorTextMapper = [](const QString &text) { return QStringLiteral("mapped:") + text; };
    ZorNetwork::instance()->registerEndpoint("Slow", info);
    ZorNetwork::GetParams params;
    params.endpoint = "Slow";
    params.timeoutMs = 200;
    Outcome outcome(ZorNetwork::instance()->get(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.signalCount(), 1);
    QCOMPARE(outcome.error(), QString("mapped:Request timeout"));
}

void TestZorNetworkReply::suppliedTokenReusedOnRetries()
{
    useProvider(TestJwtProvider::Answer, "from-provider");
    m_server->setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}", 503); });
    ZorNetwork::EndpointInfo info;
    info.url = m_server->url("/busy");
    info.needJwtAuth = true;
    info.jwtSupplier = [](QString &) { return QStringLiteral("supplied"); };
    ZorNetwork::instance()->registerEndpoint("Busy", info);
    ZorNetwork::PostParams params;
    params.endpoint = "Busy";
    params.timeoutMs = 5000;
    params.retryTransientErrors = true;
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(m_server->requests().size(), 3);
    for (const ZorTestHttpRequest &request : m_server->requests())
        QCOMPARE(request.header("authorization"), QByteArray("Bearer supplied"));
    QCOMPARE(TestJwtProvider::s_fetches, 0);
}

void TestZorNetworkReply::multipartNeverRetried()
{
    m_server->setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}", 503); });
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"image\"");
    part.setBody("bytes");
    multipart->append(part);
    ZorNetwork::PostParams params;
    params.endpoint = m_server->url("/upload");
    params.timeoutMs = 5000;
    params.retryTransientErrors = true;
    params.multipart = multipart;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Transient retries are disabled for multipart requests"));
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(m_server->requests().size(), 1);
    QVERIFY(m_server->requests().first().header("content-type").startsWith("multipart/form-data"));
}

void TestZorNetworkReply::receiverEndsReply_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("deleteDirectly");
    QTest::newRow("delete in finished slot") << true << true;
    QTest::newRow("abort in finished slot") << true << false;
    QTest::newRow("delete in error slot") << false << true;
    QTest::newRow("abort in error slot") << false << false;
}

void TestZorNetworkReply::receiverEndsReply()
{
    QFETCH(bool, success);
    QFETCH(bool, deleteDirectly);
    m_server->setHandler([&](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(success ? "{}" : R"({"error":"no"})");
    });
    ZorNetwork::GetParams params;
    params.endpoint = m_server->url("/end");
    params.timeoutMs = 5000;
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params);
    int signalCount = 0;
    auto end = [&] {
        ++signalCount;
        if (deleteDirectly)
            delete reply;
        else
            reply->abortAndDeleteLater();
    };
    connect(reply, &ZorNetworkReply::replyFinished, this, end);
    connect(reply, &ZorNetworkReply::replyError, this, end);
    QPointer<ZorNetworkReply> watch(reply);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 10000);
    // A pause: no second signal follows.
    zorTestPause(50);
    QCOMPARE(signalCount, 1);
}

void TestZorNetworkReply::tokenPhaseTimesOut()
{
    useProvider(TestJwtProvider::Silent);
    ZorNetwork::EndpointInfo info;
    info.url = m_server->url("/secure");
    info.needJwtAuth = true;
    ZorNetwork::instance()->registerEndpoint("TokenTimeout", info);
    ZorNetwork::GetParams params;
    params.endpoint = "TokenTimeout";
    params.timeoutMs = 200;
    Outcome outcome(ZorNetwork::instance()->get(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.error(), QString("Request timeout"));
    // The dropped provider is gone, so a late token has nowhere to go.
    ZOR_TRY_VERIFY(TestJwtProvider::s_last.isNull());
    QCOMPARE(m_server->requests().size(), 0);
}

void TestZorNetworkReply::tokenIsAskedOnEveryAttempt()
{
    useProvider(TestJwtProvider::Fail);
    ZorNetwork::EndpointInfo info;
    info.url = m_server->url("/secure");
    info.needJwtAuth = true;
    ZorNetwork::instance()->registerEndpoint("TokenFails", info);
    ZorNetwork::PostParams params;
    params.endpoint = "TokenFails";
    params.timeoutMs = 5000;
    params.retryTransientErrors = true;
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.error(), QString("JWT fetch failed: expired"));
    QCOMPARE(TestJwtProvider::s_fetches, 1);

    useProvider(TestJwtProvider::Answer, "fresh");
    Outcome ok(ZorNetwork::instance()->post(params));
    QVERIFY(ok.waitEnded());
    QCOMPARE(ok.finished.count(), 1);
    QCOMPARE(m_server->requests().last().header("authorization"), QByteArray("Bearer fresh"));
}

void TestZorNetworkReply::tokenNeverGoesOverPlainHttpToRemoteHost()
{
    ZorNetwork::EndpointInfo info;
    // A remote host over plain HTTP; nothing may be sent to it.
    info.url = QStringLiteral("http://api.zorbel.invalid/secure");
    info.needJwtAuth = true;
    info.jwtSupplier = [](QString &) { return QStringLiteral("secret-token"); };
    ZorNetwork::instance()->registerEndpoint("PlainHttpToken", info);
    ZorNetwork::PostParams params;
    params.endpoint = "PlainHttpToken";
    params.timeoutMs = 5000;
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.error(), QString("Refusing to send credentials over an insecure connection"));
}

void TestZorNetworkReply::tokenRedirectToOtherHostRefused()
{
    ZorTestHttpServer other;
    QVERIFY(other.listen());
    // "localhost" is another origin than "127.0.0.1".
    const QByteArray target = QStringLiteral("http://localhost:%1/elsewhere").arg(other.port()).toUtf8();
    m_server->setHandler([&](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.status = 302;
        response.headers.append(qMakePair(QByteArray("Location"), target));
        return response;
    });
    ZorNetwork::EndpointInfo info;
    info.url = m_server->url("/secure");
    info.needJwtAuth = true;
    info.jwtSupplier = [](QString &) { return QStringLiteral("secret-token"); };
    ZorNetwork::instance()->registerEndpoint("RedirectToken", info);
    ZorNetwork::PostParams params;
    params.endpoint = "RedirectToken";
    params.timeoutMs = 5000;
    params.followRedirects = true;
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.error(), QString("Redirect to another host refused for a request with credentials"));
    QCOMPARE(m_server->requests().first().header("authorization"), QByteArray("Bearer secret-token"));
    QCOMPARE(other.requests().size(), 0);
}

void TestZorNetworkReply::redirectWithoutTokenFollowed()
{
    ZorTestHttpServer other;
    QVERIFY(other.listen());
    const QByteArray target = other.url("/moved").toUtf8();
    m_server->setHandler([&](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.status = 302;
        response.headers.append(qMakePair(QByteArray("Location"), target));
        return response;
    });
    other.setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(R"({"moved":true})"); });
    ZorNetwork::GetParams params;
    params.endpoint = m_server->url("/old");
    params.timeoutMs = 5000;
    params.followRedirects = true;
    Outcome outcome(ZorNetwork::instance()->get(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.finished.count(), 1);
    QCOMPARE(other.requests().size(), 1);

    // Without followRedirects the 302 itself is the answer.
    params.followRedirects = false;
    Outcome notFollowed(ZorNetwork::instance()->get(params));
    QVERIFY(notFollowed.waitEnded());
    QCOMPARE(other.requests().size(), 1);
}

void TestZorNetworkReply::oversizedResponseRejected()
{
    ZorNetwork::instance()->setMaxResponseBytes(1000);
    m_server->setHandler([](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(QByteArray(5000, 'x')); });
    ZorNetwork::GetParams params;
    params.endpoint = m_server->url("/big");
    params.timeoutMs = 5000;
    Outcome outcome(ZorNetwork::instance()->get(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(outcome.error(), QString("Response too large"));

    // A request's own limit replaces the client's.
    ZorNetwork::instance()->setMaxResponseBytes(ZorNetwork::kDefaultMaxResponseBytes);
    params.maxResponseBytes = 1000;
    Outcome own(ZorNetwork::instance()->get(params));
    QVERIFY(own.waitEnded());
    QCOMPARE(own.error(), QString("Response too large"));
}

void TestZorNetworkReply::requestQueryReplacesUrlQuery()
{
    ZorNetwork::GetParams params;
    params.endpoint = m_server->url("/q?old=1");
    params.query.addQueryItem("new", "2");
    params.timeoutMs = 5000;
    Outcome outcome(ZorNetwork::instance()->get(params));
    QVERIFY(outcome.waitEnded());
    QCOMPARE(m_server->requests().first().target, QByteArray("/q?new=2"));
}

void TestZorNetworkReply::identityHeaders()
{
    QCoreApplication::setApplicationVersion("2.0.1");
    ZorNetwork::PostParams params;
    params.endpoint = m_server->url("/sign?a=1");
    params.body = R"({"k":"v"})";
    params.timeoutMs = 5000;
    Outcome outcome(ZorNetwork::instance()->post(params));
    QVERIFY(outcome.waitEnded());
    const ZorTestHttpRequest request = m_server->requests().first();
    QVERIFY(request.header("user-agent").startsWith("Zorbel;2.0.1;"));
    QVERIFY(request.header("user-agent").contains(";Linux "));
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    QVERIFY(!request.header("x-hash").isEmpty());

    // A caller's own User-Agent replaces the client's.
    params.headers.insert("User-Agent", "Browser/1.0");
    Outcome own(ZorNetwork::instance()->post(params));
    QVERIFY(own.waitEnded());
    QCOMPARE(m_server->requests().last().header("user-agent"), QByteArray("Browser/1.0"));
    QCOMPARE(m_server->requests().last().header("x-hash"), request.header("x-hash"));

    // A request to another host carries neither.
    ZorNetwork::GetParams anonymous;
    anonymous.endpoint = m_server->url("/picture.png");
    anonymous.timeoutMs = 5000;
    anonymous.anonymous = true;
    Outcome plain(ZorNetwork::instance()->get(anonymous));
    QVERIFY(plain.waitEnded());
    QVERIFY(!m_server->requests().last().header("user-agent").startsWith("Zorbel"));
    QVERIFY(!m_server->requests().last().headers.contains("x-hash"));
}

void TestZorNetworkReply::logsHoldNoPrivateData()
{
    m_server->setHandler([](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(R"({"error":"server-secret-text"})", 400);
    });
    ZorNetwork::EndpointInfo info;
    info.url = m_server->url("/private-path");
    info.needJwtAuth = true;
    ZorNetwork::instance()->registerEndpoint("Private", info);
    useProvider(TestJwtProvider::Answer, "token-secret-value");

    ZorLogCapture capture;
    ZorNetwork::PostParams params;
    params.endpoint = "Private";
    params.query.addQueryItem("query-secret", "1");
    params.body = "body-secret-bytes";
    params.timeoutMs = 5000;
    Outcome outcome(ZorNetwork::instance()->post(params));
    const bool ended = outcome.waitEnded();
    const QStringList log = capture.lines();

    QVERIFY(ended);
    QCOMPARE(outcome.error(), QString("server-secret-text"));
    QVERIFY(log.size() >= 6);
    const QString all = log.join('\n');
    for (const char *secret : {"private-path", "query-secret", "body-secret", "token-secret", "server-secret"})
        QVERIFY2(!all.contains(QLatin1String(secret)), secret);
    QVERIFY(all.contains("jwtLength=18"));
    QVERIFY(all.contains("host=127.0.0.1"));
}

QTEST_GUILESS_MAIN(TestZorNetworkReply)
#include "test_zornetworkreply.moc"
