#include "zoraccesstokenmanage.h"
#include "zorauth.h"
#include "zorauthapplication.h"
#include "zorauthtestenv.h"
#include "zorlogcapture.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zornetworkreply.h"
#include "zorstorage.h"
#include "zorsolidpng.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QtTest>

using ZorAuth::Application;

namespace {
const char kPhone[] = "+8613912345678";
const char kEmail[] = "private.person@example.com";
const char kUserId[] = "user-90210";

QString isoIn(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs);
}

QJsonObject userObject()
{
    return {{"userId", kUserId}, {"nickName", "Nick"}, {"phone", kPhone}, {"email", kEmail}, {"config_hash", "cfg1"}};
}
} // namespace

class TestZorAuthSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void endpointsAreRegistered();
    void pkce();
    void osInfo();
    void signInSurvivesNewStore();
    void signInRejectsIncompleteReplies();
    void freshTokenNeedsNoRefresh();
    void threeRequestsNearExpiryShareOneRefresh();
    void rotationReplacesRefreshToken();
    void badRefreshReplies_data();
    void badRefreshReplies();
    void refreshFailureReachesEveryWaiterThenRetries();
    void refreshReplyAfterLogoutIsDropped();
    void refreshTokenNearExpiryEndsSessionOnce();
    void noRefreshTokenFailsWithoutRequest();
    void refreshTokenNeverGoesOverPlainHttp();
    void sessionCodeSignsOutOnce();
    void sessionCodeInFetchUserInfo();
    void fetchUserInfo();
    void logoutWithServerDown();
    void reloadUserInfoAcrossRegions();
    void exceptionText();
    void avatar();
    void avatarAddress_data();
    void avatarAddress();
    void avatarOverTheCap();
    void logsHoldNoSecrets();

private:
    bool signIn(qint64 accessSeconds, qint64 refreshSeconds = 30 * 86400);
    ZorNetworkReply *bearerGet(const QString &endpoint, QStringList *errors, QStringList *done);
    QList<ZorTestHttpRequest> requestsTo(const QByteArray &path) const;

    QTemporaryDir m_dir;
    ZorTestHttpServer m_server;
    QString m_apiBase;
    QList<ZorAuth::SessionNotice> m_notices;
    int m_accountPageShown = 0;
    QByteArray m_refreshReply;
    int m_refreshStatus = 200;
    std::function<void()> m_onRefresh;
    QByteArray m_userInfoReply;
    ZorLogCapture *m_log = nullptr;
    std::unique_ptr<ZorLogCapture> m_wholeRun;
    // Made before any request, so the server answers at once: the client's
    // time-out runs while it waits.
    QByteArray m_hugePng;
};

void TestZorAuthSession::initTestCase()
{
    zorAuthIsolateFromDesktop();
    QVERIFY(m_dir.isValid());
    zorAuthInitLocalStorage(m_dir);
    m_wholeRun = std::make_unique<ZorLogCapture>();
    m_hugePng = zorSolidPng(QSize(20000, 20000), qRgb(30, 120, 220));
    QVERIFY(m_server.listen());
    m_apiBase = m_server.url();
    m_server.setHandler([this](const ZorTestHttpRequest &request) {
        const QByteArray path = request.path();
        if (path == "/auth3/token/new_access_token") {
            if (m_onRefresh)
                m_onRefresh();
            return ZorTestHttpResponse::json(m_refreshReply, m_refreshStatus);
        }
        if (path == "/auth3/info/userinfo" || path == "/auth3/bind/phone")
            return ZorTestHttpResponse::json(m_userInfoReply);
        if (path == "/huge.png") {
            ZorTestHttpResponse response;
            response.body = m_hugePng;
            return response;
        }
        if (path == "/avatar.png") {
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(QColor(30, 120, 220));
            QPainter(&image).fillRect(0, 0, 32, 32, QColor(250, 200, 40));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            ZorTestHttpResponse response;
            response.body = png;
            return response;
        }
        return ZorTestHttpResponse::json("{\"ok\":true}");
    });
    ZorNetwork::instance()->registerVariableCallback(
        "API_ENDPOINT", [this](const QString &) { return m_apiBase; }, ZorNetwork::VariableKind::BaseAddress);

    ZorAuth::AuthCallback callback;
    callback.showAccountPage = [this] { ++m_accountPageShown; };
    callback.showNotice = [this](const ZorAuth::SessionNotice &notice) { m_notices.append(notice); };
    ZorAuth::AuthConfig cn;
    cn.loginDataDir = m_dir.path();
    ZorAuth::AuthConfig intl = cn;
    intl.loginDataName = QStringLiteral("LoginDataG");
    ZorAuth::init(callback, cn, intl);
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
}

void TestZorAuthSession::init()
{
    m_apiBase = m_server.url();
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    Application::instance()->clearLoginInfo();
    ZOR_TRY_VERIFY(!ZorAuth::AccessTokenManage::instance()->isFetching());
    m_server.clearRequests();
    m_notices.clear();
    m_accountPageShown = 0;
    m_onRefresh = nullptr;
    m_refreshStatus = 200;
    m_refreshReply = QJsonDocument(QJsonObject{{"access", "access-new"}, {"accessExpiresAt", isoIn(7200)}}).toJson();
    m_userInfoReply = QJsonDocument(userObject()).toJson();
}

bool TestZorAuthSession::signIn(qint64 accessSeconds, qint64 refreshSeconds)
{
    const QJsonObject token{{"access", "access-old"},
                            {"accessExpiresAt", isoIn(accessSeconds)},
                            {"refresh", "refresh-old"},
                            {"refreshExpiresAt", isoIn(refreshSeconds)}};
    return Application::instance()->onReceiveLoginInfo({{"token", token}, {"userInfo", userObject()}});
}

ZorNetworkReply *TestZorAuthSession::bearerGet(const QString &endpoint, QStringList *errors, QStringList *done)
{
    ZorNetwork::GetParams params;
    params.endpoint = endpoint;
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params, this);
    connect(reply, &ZorNetworkReply::replyError, this, [errors](const QString &e) { errors->append(e); });
    connect(reply, &ZorNetworkReply::replyFinished, this, [done](const QByteArray &d) { done->append(QString::fromUtf8(d)); });
    return reply;
}

QList<ZorTestHttpRequest> TestZorAuthSession::requestsTo(const QByteArray &path) const
{
    QList<ZorTestHttpRequest> found;
    for (const ZorTestHttpRequest &request : m_server.requests()) {
        if (request.path() == path)
            found.append(request);
    }
    return found;
}

void TestZorAuthSession::endpointsAreRegistered()
{
    ZorNetwork *network = ZorNetwork::instance();
    const auto &userInfo = network->getEndpointInfo("FetchUserInfo");
    QCOMPARE(userInfo.url, QString("{API_ENDPOINT}/auth3/info/userinfo"));
    QVERIFY(userInfo.needJwtAuth);
    QVERIFY(bool(userInfo.errorTextMapper));
    QVERIFY(network->getEndpointInfo("UserConfigGet").needJwtAuth);
    QVERIFY(!network->getEndpointInfo("UserConfigGet").errorTextMapper);
    QVERIFY(!network->getEndpointInfo("NewAccessToken").needJwtAuth);
    QVERIFY(!network->getEndpointInfo("NewAccessToken").errorTextMapper);
    QCOMPARE(network->getEndpointInfo("LogoutLoginSession").url, QString("{API_ENDPOINT}/auth3/login_session/logout"));
}

void TestZorAuthSession::pkce()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const ZorAuth::PkcePair pair = ZorAuth::generatePKCE();
    QCOMPARE(pair.verifier.size(), 43);
    QCOMPARE(pair.challenge.size(), 54);
    const QRegularExpression alphabet("^[A-Za-z0-9_-]+$");
    QVERIFY(alphabet.match(pair.verifier).hasMatch() && alphabet.match(pair.challenge).hasMatch());
    const QByteArray decoded = QByteArray::fromBase64(pair.challenge.toLatin1(), QByteArray::Base64UrlEncoding);
    QCOMPARE(decoded.size(), 40);
    QCOMPARE(decoded.left(32), QCryptographicHash::hash(pair.verifier.toUtf8(), QCryptographicHash::Sha256));
    const qint64 stamp = qFromLittleEndian<qint64>(decoded.constData() + 32);
    QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
    QVERIFY(ZorAuth::generatePKCE().verifier != pair.verifier);
}

void TestZorAuthSession::osInfo()
{
    const QJsonObject info = ZorAuth::getOsInfo();
    QCOMPARE(info.value("os_type").toString(), QString("linux"));
    QCOMPARE(info.value("appid").toString(), QString("zorbel"));
    QVERIFY(!info.value("id").toString().isEmpty());
    QVERIFY(info.value("os_ver_major").isDouble());
}

void TestZorAuthSession::signInSurvivesNewStore()
{
    QSignalSpy logined(Application::instance(), &Application::sigUserLogined);
    QSignalSpy refreshed(Application::instance(), &Application::sigUserInfoRefreshed);
    QVERIFY(signIn(3600));
    QCOMPARE(logined.count(), 1);
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(Application::instance()->isLogined());
    QCOMPARE(LocalStorage.get("OperatingRegion").toString(), QString("International"));
    ZorStorage again(ZorStorage::instance()->filePath());
    QCOMPARE(again.refreshTokenValue(), QString("refresh-old"));
    QCOMPARE(again.userInfoObject().value("userId").toString(), QString(kUserId));
    QVERIFY(!again.isAccessTokenExpired());
}

void TestZorAuthSession::signInRejectsIncompleteReplies()
{
    ZorLogCapture log;
    QVERIFY(!Application::instance()->onReceiveLoginInfo({{"token", QJsonObject()}}));
    QVERIFY(log.lines().isEmpty());
    QVERIFY(!Application::instance()->onReceiveLoginInfo(
        {{"token", QJsonObject{{"access", "a"}, {"accessExpiresAt", "bad"}}}, {"userInfo", userObject()}}));
    QCOMPARE(log.count("[Application::onReceiveLoginInfo] Cannot persist login information"), 1);
    QVERIFY(!Application::instance()->isLogined());
}

void TestZorAuthSession::freshTokenNeedsNoRefresh()
{
    QVERIFY(signIn(3600));
    ZorAuth::FetchJWT provider(nullptr);
    QSignalSpy fetched(&provider, &ZorAuth::FetchJWT::sigJwtFetched);
    provider.fetchJWT();
    QCOMPARE(fetched.count(), 1);
    QCOMPARE(fetched.first().first().toString(), QString("access-old"));
    QVERIFY(!ZorAuth::AccessTokenManage::instance()->isFetching());
}

void TestZorAuthSession::threeRequestsNearExpiryShareOneRefresh()
{
    QVERIFY(signIn(300));
    QStringList errors;
    QStringList done;
    for (int i = 0; i < 3; ++i)
        bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(done.size() + errors.size(), 3);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(';')));
    QCOMPARE(requestsTo("/auth3/token/new_access_token").size(), 1);
    const QList<ZorTestHttpRequest> calls = requestsTo("/auth3/config/get");
    QCOMPARE(calls.size(), 3);
    for (const ZorTestHttpRequest &call : calls)
        QCOMPARE(call.header("authorization"), QByteArray("Bearer access-new"));
    const QJsonObject body = QJsonDocument::fromJson(requestsTo("/auth3/token/new_access_token").first().body).object();
    QCOMPARE(body.value("refreshToken").toString(), QString("refresh-old"));
    QCOMPARE(body.value("osinfo").toObject().value("os_type").toString(), QString("linux"));
    QCOMPARE(ZorStorage::instance()->accessTokenValue(), QString("access-new"));
    QCOMPARE(ZorStorage::instance()->refreshTokenValue(), QString("refresh-old"));
}

void TestZorAuthSession::rotationReplacesRefreshToken()
{
    QVERIFY(signIn(300));
    m_refreshReply = QJsonDocument(QJsonObject{{"access", "access-new"},
                                               {"accessExpiresAt", isoIn(7200)},
                                               {"refresh", "refresh-rotated"},
                                               {"refreshExpiresAt", isoIn(40 * 86400)}})
                         .toJson();
    ZorLogCapture log;
    QStringList errors;
    QStringList done;
    bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(done.size(), 1);
    QCOMPARE(ZorStorage::instance()->refreshTokenValue(), QString("refresh-rotated"));
    QVERIFY(log.first("Access token refreshed").endsWith("refreshRotated= true"));
}

void TestZorAuthSession::badRefreshReplies_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("no access") << QJsonObject{{"accessExpiresAt", isoIn(3600)}} << "Invalid token";
    QTest::newRow("empty access") << QJsonObject{{"access", ""}, {"accessExpiresAt", isoIn(3600)}} << "Invalid token";
    QTest::newRow("empty refresh") << QJsonObject{{"access", "a"}, {"accessExpiresAt", isoIn(3600)}, {"refresh", ""}}
                                   << "Invalid refresh token";
}

void TestZorAuthSession::badRefreshReplies()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, error);
    QVERIFY(signIn(300));
    m_refreshReply = QJsonDocument(reply).toJson();
    QStringList errors;
    QStringList done;
    bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first(), "JWT fetch failed: " + error);
    QCOMPARE(ZorStorage::instance()->accessTokenValue(), QString("access-old"));
    QCOMPARE(ZorStorage::instance()->refreshTokenValue(), QString("refresh-old"));
}

void TestZorAuthSession::refreshFailureReachesEveryWaiterThenRetries()
{
    QVERIFY(signIn(300));
    m_refreshReply = "{\"error\":\"token service down\"}";
    m_refreshStatus = 500;
    QStringList errors;
    QStringList done;
    bearerGet("UserConfigGet", &errors, &done);
    bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(errors.size(), 2);
    QCOMPARE(errors.first(), QString("JWT fetch failed: token service down"));
    QCOMPARE(requestsTo("/auth3/token/new_access_token").size(), 1);
    m_refreshStatus = 200;
    m_refreshReply = QJsonDocument(QJsonObject{{"access", "access-new"}, {"accessExpiresAt", isoIn(7200)}}).toJson();
    bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(done.size(), 1);
    QCOMPARE(requestsTo("/auth3/token/new_access_token").size(), 2);
}

void TestZorAuthSession::refreshReplyAfterLogoutIsDropped()
{
    QVERIFY(signIn(300));
    // The user signs out while the refresh is on its way back.
    m_onRefresh = [] { Application::instance()->clearLoginInfo(); };
    QStringList errors;
    QStringList done;
    bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first(), QString("JWT fetch failed: Not signed in"));
    QVERIFY(!ZorStorage::instance()->hasAccessToken());
    QVERIFY(!ZorStorage::instance()->hasRefreshToken());
    QVERIFY(!Application::instance()->isLogined());
}

void TestZorAuthSession::refreshTokenNearExpiryEndsSessionOnce()
{
    QVERIFY(signIn(300, 500));
    QSignalSpy expired(Application::instance(), &Application::sigLoginInfoExpired);
    QSignalSpy logout(Application::instance(), &Application::sigUserLogout);
    QStringList errors;
    QStringList done;
    bearerGet("UserConfigGet", &errors, &done);
    bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(errors.size(), 2);
    QVERIFY(errors.contains("JWT fetch failed: signed in expired"));
    QCOMPARE(expired.count(), 1);
    QCOMPARE(logout.count(), 1);
    QVERIFY(!Application::instance()->isLogined());
    QVERIFY(!ZorStorage::instance()->hasRefreshToken());
    QVERIFY(requestsTo("/auth3/token/new_access_token").isEmpty());
}

void TestZorAuthSession::noRefreshTokenFailsWithoutRequest()
{
    QStringList errors;
    QStringList done;
    bearerGet("UserConfigGet", &errors, &done);
    ZOR_TRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first(), QString("JWT fetch failed: Not signed in"));
    QVERIFY(m_server.requests().isEmpty());
}

void TestZorAuthSession::refreshTokenNeverGoesOverPlainHttp()
{
    QVERIFY(signIn(300));
    m_apiBase = QStringLiteral("http://192.0.2.1:9");
    ZorLogCapture log;
    ZorAuth::FetchJWT provider(nullptr);
    QSignalSpy failed(&provider, &ZorAuth::FetchJWT::sigJwtFetchFailed);
    provider.fetchJWT();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(log.count("Refusing to send the refresh token over plain HTTP"), 1);
    QVERIFY(!ZorAuth::AccessTokenManage::instance()->isFetching());
    QVERIFY(m_server.requests().isEmpty());
}

void TestZorAuthSession::sessionCodeSignsOutOnce()
{
    QVERIFY(signIn(3600));
    m_userInfoReply = "{\"error\":\"SessionLoginState.Logout\"}";
    QSignalSpy logout(Application::instance(), &Application::sigUserLogout);
    QStringList errors;
    QStringList done;
    for (int i = 0; i < 2; ++i) {
        ZorNetwork::PostParams params;
        params.endpoint = QStringLiteral("UserBindPhone");
        ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
        connect(reply, &ZorNetworkReply::replyError, this, [&errors](const QString &e) { errors.append(e); });
    }
    ZOR_TRY_COMPARE(errors.size(), 2);
    QCOMPARE(errors, (QStringList{"Your account has been logged out.", "Your account has been logged out."}));
    QCOMPARE(logout.count(), 1);
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().message, QString("Your account has been logged out."));
    QCOMPARE(m_notices.first().durationMs, 30000);
    QCOMPARE(m_notices.first().title, QString("Zorbel Notification"));
    QCOMPARE(m_notices.first().actionText, QString("Login"));
    m_notices.first().action();
    QCOMPARE(m_accountPageShown, 1);
    QVERIFY(!ZorStorage::instance()->hasAccessToken());

    QString otherCase = QStringLiteral("sessionloginstate.logout");
    QCOMPARE(Application::onSessionError(otherCase), QString("sessionloginstate.logout"));
}

void TestZorAuthSession::sessionCodeInFetchUserInfo()
{
    QVERIFY(signIn(3600));
    m_userInfoReply = "{\"error\":\"SessionLoginState.ForceLogout\"}";
    QSignalSpy failed(Application::instance(), &Application::sigFetchUserInfoFailed);
    QSignalSpy logout(Application::instance(), &Application::sigUserLogout);
    Application::instance()->fetchUserInfo(true);
    ZOR_TRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QString("Your account has been logged out because it was used on too many devices."));
    QCOMPARE(logout.count(), 1);
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(requestsTo("/auth3/info/userinfo").first().target, QByteArray("/auth3/info/userinfo?active=true"));
}

void TestZorAuthSession::fetchUserInfo()
{
    QSignalSpy started(Application::instance(), &Application::sigStartFetchUserInfo);
    Application::instance()->fetchUserInfo(false);
    QCOMPARE(started.count(), 0);
    QVERIFY(signIn(3600));
    QJsonObject changed = userObject();
    changed["nickName"] = "Renamed";
    m_userInfoReply = QJsonDocument(changed).toJson();
    QSignalSpy refreshed(Application::instance(), &Application::sigUserInfoRefreshed);
    Application::instance()->fetchUserInfo(false);
    Application::instance()->fetchUserInfo(false);
    QCOMPARE(started.count(), 2);
    ZOR_TRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(requestsTo("/auth3/info/userinfo").size(), 1);
    QCOMPARE(Application::instance()->userInfo().nickname(), QString("Renamed"));
    QCOMPARE(ZorStorage::instance()->userInfoObject().value("nickName").toString(), QString("Renamed"));

    m_userInfoReply = "{\"nickName\":\"no id\"}";
    Application::instance()->fetchUserInfo(false);
    ZOR_TRY_COMPARE(requestsTo("/auth3/info/userinfo").size(), 2);
    // A pause: a reply without an id refreshes nothing.
    zorTestPause(50);
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(Application::instance()->userInfo().nickname(), QString("Renamed"));
}

void TestZorAuthSession::logoutWithServerDown()
{
    QVERIFY(signIn(3600));
    m_apiBase = QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort());
    QSignalSpy logout(Application::instance(), &Application::sigUserLogout);
    Application::instance()->logout();
    QVERIFY(Application::instance()->isLogined());
    ZOR_TRY_COMPARE(logout.count(), 1);
    QVERIFY(!Application::instance()->isLogined());
    QVERIFY(!ZorStorage::instance()->hasRefreshToken());
}

void TestZorAuthSession::reloadUserInfoAcrossRegions()
{
    QVERIFY(signIn(3600));
    QSignalSpy logout(Application::instance(), &Application::sigUserLogout);
    QSignalSpy logined(Application::instance(), &Application::sigUserLogined);
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::MainlandChina);
    Application::instance()->reloadUserInfo();
    QCOMPARE(logout.count(), 1);
    Application::instance()->reloadUserInfo();
    QCOMPARE(logout.count(), 1);
    ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    Application::instance()->reloadUserInfo();
    QCOMPARE(logined.count(), 1);
    QVERIFY(Application::instance()->isLogined());
}

void TestZorAuthSession::exceptionText()
{
    const ZorAuthException error(ZorAuth::networkError, QNetworkReply::TimeoutError, "took too long");
    QCOMPARE(QString::fromUtf8(error.what()), QString("took too long"));
    QCOMPARE(ZorAuthException::PopError(), QString("took too long"));
    QVERIFY(ZorAuthException::PopError().isEmpty());
    QString text;
    QDebug(&text) << error;
    QVERIFY2(text.startsWith("ZorAuthException:  ") && text.contains("networkError") && text.contains("\"took too long\""),
             qPrintable(text));
}

void TestZorAuthSession::avatar()
{
    QLabel label;
    label.resize(41, 41);
    ZorLogCapture log;
    ZorAuth::setNetImageToQLabel(&label, QStringLiteral("FetchUserInfo"), true);
    QCOMPARE(log.count("[ZorAuth::setNetImageToQLabel] not a web address:"), 1);
    // A pause: nothing is fetched for it.
    zorTestPause(50);
    QVERIFY(requestsTo("/auth3/info/userinfo").isEmpty());

    ZorAuth::setNetImageToQLabel(&label, m_server.url("/avatar.png"), true);
    ZOR_TRY_VERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
    const QImage picture = label.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(picture.size(), QSize(40, 40));
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(20, 20)), 255);
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    QImage shown(120, 60, QImage::Format_ARGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    painter.drawImage(10, 10, picture);
    ZorAuth::setNetImageToQLabel(&label, m_server.url("/avatar.png"), false);
    ZOR_TRY_VERIFY(qAlpha(label.pixmap(Qt::ReturnByValue).toImage().pixel(0, 0)) == 255);
    painter.drawImage(70, 10, label.pixmap(Qt::ReturnByValue).toImage());
    painter.end();
    QVERIFY(shown.save(QDir(folder).filePath("auth_avatar_round_and_square.png")));

    QLabel thin;
    thin.resize(41, 1);
    ZorAuth::setNetImageToQLabel(&thin, m_server.url("/avatar.png"), true);
    ZOR_TRY_COMPARE(requestsTo("/avatar.png").size(), 3);
    // A pause: a label too thin for a picture gets none.
    zorTestPause(50);
    QVERIFY(thin.pixmap(Qt::ReturnByValue).isNull());
}

// The picture's address comes from the server: fetched without the program's
// identity, and from this machine only when the service itself is here.
void TestZorAuthSession::avatarAddress_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("service and picture on this machine") << QString() << QStringLiteral("/avatar.png") << true;
    QTest::newRow("outside service, picture on this machine")
        << QStringLiteral("https://api.example.com") << QStringLiteral("/avatar.png") << false;
}

void TestZorAuthSession::avatarAddress()
{
    QFETCH(QString, service);
    QFETCH(QString, picture);
    QFETCH(bool, fetched);
    if (!service.isEmpty())
        m_apiBase = service;
    QLabel label;
    label.resize(41, 41);
    ZorAuth::setNetImageToQLabel(&label, m_server.url(picture), true);
    if (fetched) {
        ZOR_TRY_VERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
        const QList<ZorTestHttpRequest> requests = requestsTo(picture.toLatin1());
        QCOMPARE(requests.size(), 1);
        QVERIFY2(!requests.first().header("user-agent").contains("Zorbel"), requests.first().header("user-agent").constData());
        QVERIFY(requests.first().header("x-hash").isEmpty());
        QVERIFY(requests.first().header("authorization").isEmpty());
    } else {
        // A pause: the picture is not fetched.
        zorTestPause(500);
        QVERIFY(requestsTo(picture.toLatin1()).isEmpty());
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    }
}

// 20000 x 20000 pixels in about 1.2 MB: refused from the header.
void TestZorAuthSession::avatarOverTheCap()
{
    QLabel label;
    label.resize(41, 41);
    ZorLogCapture log;
    ZorAuth::setNetImageToQLabel(&label, m_server.url("/huge.png"), true);
    ZOR_TRY_COMPARE(requestsTo("/huge.png").size(), 1);
    // Refused or failed, the outcome is a line in the log.
    ZOR_TRY_VERIFY(log.count("too large") + log.count("download failed") > 0);
    QVERIFY2(log.count("download failed") == 0, qPrintable(log.first("download failed")));
    QCOMPARE(log.count("too large"), 1);
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
}

void TestZorAuthSession::logsHoldNoSecrets()
{
    const QStringList lines = m_wholeRun->lines();
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        for (const char *secret : {"access-old", "access-new", "refresh-old", "refresh-rotated", kPhone, kEmail, kUserId})
            QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
    }
}

QTEST_MAIN(TestZorAuthSession)
#include "test_zorauthsession.moc"
