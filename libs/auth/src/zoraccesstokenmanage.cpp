#include "zoraccesstokenmanage.h"

#include "zorauth.h"
#include "zorauthapplication.h"
#include "zorlogsanitizer.h"
#include "zornetwork.h"
#include "zornetworkreply.h"
#include "zorstorage.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QUrl>

namespace ZorAuth {

namespace {

const char kEndpoint[] = "NewAccessToken";

// The refresh token travels in the body: like a bearer token it goes only
// over HTTPS, or plain HTTP to this machine.
bool refreshAddressIsSafe()
{
    ZorNetwork *network = ZorNetwork::instance();
    if (!network->hasEndpoint(QLatin1String(kEndpoint)))
        return true; // the request then fails in the client
    const QUrl url(network->resolveUrlVariables(network->getEndpointInfo(QLatin1String(kEndpoint)).url));
    if (url.scheme() != QLatin1String("http"))
        return true;
    const QString host = url.host();
    const QHostAddress address(host);
    return host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

} // namespace

FetchJWT *FetchJWT::create(QObject *parent)
{
    return new FetchJWT(parent);
}

void FetchJWT::fetchJWT()
{
    AccessTokenManage::instance()->addToGetAccessTokenQueue(this);
}

AccessTokenManage *AccessTokenManage::instance()
{
    static AccessTokenManage theInstance;
    return &theInstance;
}

void AccessTokenManage::addToGetAccessTokenQueue(FetchJWT *requester)
{
    const Token access = Application::instance()->getAccessToken();
    if (!access.isExpired(kRefreshMarginSeconds)) {
        emit requester->sigJwtFetched(access.value());
        return;
    }
    connect(requester, &QObject::destroyed, this, &AccessTokenManage::onFetchJWTDestroyed, Qt::UniqueConnection);
    m_queue.insert(requester);
    startFetchAccessToken();
}

void AccessTokenManage::startFetchAccessToken()
{
    if (m_fetching)
        return;
    m_fetching = true;
    Application *session = Application::instance();
    const Token refresh = session->getRefreshToken();
    if (!refresh.isValid()) {
        m_fetching = false;
        broadcastGetAccessTokenFailed(QStringLiteral("Not signed in"));
        return;
    }
    if (refresh.isExpired(kRefreshMarginSeconds)) {
        m_fetching = false;
        // Every later request would fail the same way: end the session once.
        session->endExpiredSession();
        broadcastGetAccessTokenFailed(QStringLiteral("signed in expired"));
        return;
    }
    if (!refreshAddressIsSafe()) {
        m_fetching = false;
        qWarning("[AccessTokenManage::startFetchAccessToken] Refusing to send the refresh token over plain HTTP");
        broadcastGetAccessTokenFailed(QStringLiteral("Insecure token endpoint"));
        return;
    }
    const QJsonObject body{{QStringLiteral("refreshToken"), refresh.value()}, {QStringLiteral("osinfo"), getOsInfo()}};
    ZorNetwork::PostParams params;
    params.endpoint = QLatin1String(kEndpoint);
    params.body = QJsonDocument(body).toJson();
    params.timeoutMs = 60000;
    params.checkJsonError = true;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this);
    if (!reply) {
        m_fetching = false;
        broadcastGetAccessTokenFailed(QStringLiteral("Token endpoint not registered"));
        return;
    }
    const quint64 generation = session->sessionGeneration();
    connect(reply, &ZorNetworkReply::replyFinished, this,
            [this, generation](const QByteArray &data) { onRefreshReply(data, generation); });
    connect(reply, &ZorNetworkReply::replyError, this,
            [this, generation](const QString &error) { onRefreshError(error, generation); });
}

bool AccessTokenManage::sessionChanged(quint64 generation)
{
    if (Application::instance()->sessionGeneration() == generation)
        return false;
    // Tokens for a session that has since ended must not be stored.
    qInfo("[AccessTokenManage::startFetchAccessToken] Session changed during refresh; dropping the reply");
    broadcastGetAccessTokenFailed(QStringLiteral("Not signed in"));
    return true;
}

void AccessTokenManage::onRefreshReply(const QByteArray &data, quint64 generation)
{
    m_fetching = false;
    if (sessionChanged(generation))
        return;
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    const auto text = [&object](const char *key) { return object.value(QLatin1String(key)).toString(); };
    const Token access = Token::fromValue(text("access"), text("accessExpiresAt"));
    if (!access.isValid()) {
        qWarning().noquote() << "[AccessTokenManage::startFetchAccessToken] Invalid access token in refresh response"
                             << ZorLogSanitizer::SafeJsonObjectForLog(object);
        broadcastGetAccessTokenFailed(QStringLiteral("Invalid token"));
        return;
    }
    const Token refresh = Token::fromValue(text("refresh"), text("refreshExpiresAt"));
    const bool rotated = object.contains(QLatin1String("refresh"));
    if (rotated && !refresh.isValid()) {
        qWarning().noquote() << "[AccessTokenManage::startFetchAccessToken] Invalid refresh token in refresh response"
                             << ZorLogSanitizer::SafeJsonObjectForLog(object);
        broadcastGetAccessTokenFailed(QStringLiteral("Invalid refresh token"));
        return;
    }
    if (!ZorStorage::instance()->saveRefreshedTokens(access, rotated ? &refresh : nullptr)) {
        qWarning("[AccessTokenManage::startFetchAccessToken] Cannot persist refreshed tokens");
        broadcastGetAccessTokenFailed(QStringLiteral("Cannot save login information"));
        return;
    }
    qInfo().noquote() << "[AccessTokenManage::startFetchAccessToken] Access token refreshed, ExpiresAt"
                      << text("accessExpiresAt") << "refreshRotated=" << (rotated ? "true" : "false");
    broadcastAccessToken(access.value());
}

void AccessTokenManage::onRefreshError(const QString &error, quint64 generation)
{
    m_fetching = false;
    if (sessionChanged(generation))
        return;
    broadcastGetAccessTokenFailed(error);
}

QList<QPointer<FetchJWT>> AccessTokenManage::takeGetAccessTokenQueue()
{
    QList<QPointer<FetchJWT>> waiting;
    for (FetchJWT *requester : qAsConst(m_queue)) {
        disconnect(requester, &QObject::destroyed, this, &AccessTokenManage::onFetchJWTDestroyed);
        waiting.append(QPointer<FetchJWT>(requester));
    }
    m_queue.clear();
    return waiting;
}

void AccessTokenManage::broadcastAccessToken(const QString &token)
{
    for (const QPointer<FetchJWT> &requester : takeGetAccessTokenQueue()) {
        if (requester)
            emit requester->sigJwtFetched(token);
    }
}

void AccessTokenManage::broadcastGetAccessTokenFailed(const QString &error)
{
    for (const QPointer<FetchJWT> &requester : takeGetAccessTokenQueue()) {
        if (requester)
            emit requester->sigJwtFetchFailed(error);
    }
}

void AccessTokenManage::onFetchJWTDestroyed(QObject *object)
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (static_cast<QObject *>(*it) == object) {
            m_queue.erase(it);
            return;
        }
    }
}

} // namespace ZorAuth
