#include "zornetworkreply.h"

#include "zornetwork.h"
#include "zornetworkinterfacefetchjwt.h"
#include "zornetworkrequestrules_p.h"

#include <zorlogsanitizer.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

using namespace ZorNetworkRules;
using ZorLogSanitizer::SafeTextForLog;
using ZorLogSanitizer::SafeUrlForLog;

namespace {

// The start of the error text of a request held back for want of a sign-in.
constexpr char kSignInFailurePrefix[] = "JWT fetch failed: ";

constexpr int kRetryStepMs = 500;

QString phaseName(ZorNetworkReply::Phase phase)
{
    return phase == ZorNetworkReply::Phase::RequestingJWT ? QStringLiteral("RequestingJWT")
                                                          : QStringLiteral("Requesting");
}

void logInfo(const QString &line) { qInfo().noquote() << line; }
void logWarning(const QString &line) { qWarning().noquote() << line; }

} // namespace

ZorNetworkReply::ZorNetworkReply(RequestParams params, QObject *parent)
    : QObject(parent), m_params(std::move(params))
{
    if (m_params.multipart) {
        m_params.multipart->setParent(this);
        if (m_params.retryTransientErrors) {
            logWarning(QStringLiteral("[ZorNetworkReply::ZorNetworkReply] Transient retries are disabled for "
                                      "multipart requests reply=%1 method=%2 url=%3")
                           .arg(self(), m_params.method, SafeUrlForLog(m_params.url)));
            m_params.retryTransientErrors = false;
        }
    }
    logInfo(QStringLiteral("[ZorNetworkReply::ZorNetworkReply] Created reply=%1 method=%2 url=%3 timeoutMs=%4 "
                           "bodySize=%5 multipart=%6 needJwtAuth=%7 followRedirects=%8 retryTransientErrors=%9")
                .arg(self(), m_params.method, SafeUrlForLog(m_params.url), QString::number(m_params.timeoutMs),
                     QString::number(m_params.body.size()), flagForLog(m_params.multipart != nullptr),
                     flagForLog(m_params.needJwtAuth), flagForLog(m_params.followRedirects),
                     flagForLog(m_params.retryTransientErrors)));

    m_timeoutTimer = new QTimer(this);
    m_timeoutTimer->setSingleShot(true);
    m_timeoutTimer->setInterval(m_params.timeoutMs);
    connect(m_timeoutTimer, &QTimer::timeout, this, &ZorNetworkReply::onTimeout);
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the waits between retries are promised.
    m_retryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &ZorNetworkReply::onRetryTimeout);

    QTimer::singleShot(0, this, &ZorNetworkReply::startAttempt);
}

ZorNetworkReply::~ZorNetworkReply()
{
    m_timeoutTimer->stop();
    m_retryTimer->stop();
    cleanupNetworkReply(false);
    if (m_params.multipart) {
        m_params.multipart->deleteLater();
        m_params.multipart = nullptr;
    }
    cleanupJwtInterface();
}

QString ZorNetworkReply::self() const
{
    return pointerForLog(this);
}

int ZorNetworkReply::networkError() const
{
    return m_lastError;
}

bool ZorNetworkReply::isRetryableNetworkError() const
{
    return isRetryableNetworkError(m_lastError, m_httpStatus);
}

bool ZorNetworkReply::isRetryableNetworkError(int networkError, int httpStatus)
{
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ServiceUnavailableError:
        return true;
    case QNetworkReply::UnknownNetworkError:
        return httpStatus == 0;
    default:
        return false;
    }
}

bool ZorNetworkReply::neverReachedServer(int networkError)
{
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

bool ZorNetworkReply::isSafeToResend(int networkError, int httpStatus)
{
    return neverReachedServer(networkError)
        || (networkError == QNetworkReply::ServiceUnavailableError && httpStatus == 503);
}

void ZorNetworkReply::abortAndDeleteLater()
{
    if (m_finished)
        return;
    logWarning(QStringLiteral("[ZorNetworkReply::abortAndDeleteLater] Aborting request reply=%1 networkReply=%2 "
                              "jwtInterface=%3")
                   .arg(self(), pointerForLog(m_networkReply.data()), pointerForLog(m_jwtInterface.data())));
    m_finished = true;
    m_timeoutTimer->stop();
    m_retryTimer->stop();
    cleanupNetworkReply(true);
    cleanupJwtInterface();
    deleteLater();
}

void ZorNetworkReply::startAttempt()
{
    if (m_finished)
        return;
    m_lastError = 0;
    m_httpStatus = 0;
    if (!m_params.setupError.isEmpty()) {
        emitErrorAndDeleteLater(m_params.setupError);
        return;
    }
    if (m_params.namedByService)
        checkNamedAddress();
    else if (!m_params.needJwtAuth)
        startRequest();
    else if (!m_params.jwt.isEmpty())
        onJwtFetched(m_params.jwt);
    else
        startJwtRequest();
}

void ZorNetworkReply::checkNamedAddress()
{
    const QUrl url(m_params.url, QUrl::TolerantMode);
    const QUrl service(m_params.serviceUrl);
    const auto judge = [this, url, service](const QList<QHostAddress> &resolved) {
        const QString refusal = namedAddressRefusal(url, service, resolved);
        if (refusal.isEmpty()) {
            startRequest();
            return;
        }
        logWarning(QStringLiteral("[ZorNetworkReply::checkNamedAddress] %1 reply=%2 url=%3")
                       .arg(refusal, self(), SafeUrlForLog(url)));
        emitErrorAndDeleteLater(refusal);
    };
    // A host name that passes is resolved, and every address it has is
    // judged as well.
    QHostAddress literal;
    if (!namedAddressRefusal(url, service, {}).isEmpty() || isLocalNetworkHost(service.host())
        || literal.setAddress(url.host())) {
        judge({});
        return;
    }
    QHostInfo::lookupHost(url.host(), this, [this, judge](const QHostInfo &host) {
        if (!m_finished)
            judge(host.addresses());
    });
}

void ZorNetworkReply::startJwtRequest()
{
    if (m_finished)
        return;
    m_phase = Phase::RequestingJWT;
    logInfo(QStringLiteral("[ZorNetworkReply::startJwtRequest] Fetching JWT reply=%1 url=%2 timeoutMs=%3")
                .arg(self(), SafeUrlForLog(m_params.url), QString::number(m_params.timeoutMs)));
    ZorNetworkInterfaceFetchJWT *provider = ZorNetwork::instance()->createFetchJWTInterface(this);
    if (!provider) {
        logWarning(QStringLiteral("[ZorNetworkReply::startJwtRequest] JWT interface is null reply=%1").arg(self()));
        emitErrorAndDeleteLater(QStringLiteral("JWT interface not available"));
        return;
    }
    m_jwtInterface = provider;
    connect(provider, &ZorNetworkInterfaceFetchJWT::sigJwtFetched, this, &ZorNetworkReply::onJwtFetched);
    connect(provider, &ZorNetworkInterfaceFetchJWT::sigJwtFetchFailed, this, &ZorNetworkReply::onJwtFetchFailed);
    m_timeoutTimer->start();
    provider->fetchJWT();
}

void ZorNetworkReply::onJwtFetched(const QString &jwt)
{
    if (m_finished)
        return;
    logInfo(QStringLiteral("[ZorNetworkReply::onJwtFetched] JWT fetched reply=%1 jwtLength=%2")
                .arg(self(), QString::number(jwt.size())));
    m_timeoutTimer->stop();
    m_params.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + jwt);
    cleanupJwtInterface();
    startRequest();
}

void ZorNetworkReply::onJwtFetchFailed(const QString &errorString)
{
    if (m_finished)
        return;
    logWarning(QStringLiteral("[ZorNetworkReply::onJwtFetchFailed] JWT fetch failed reply=%1 error=%2")
                   .arg(self(), SafeTextForLog(errorString)));
    m_timeoutTimer->stop();
    cleanupJwtInterface();
    emitErrorAndDeleteLater(QLatin1String(kSignInFailurePrefix) + errorString);
}

bool ZorNetworkReply::isSignInFailure(const QString &errorString)
{
    return errorString.startsWith(QLatin1String(kSignInFailurePrefix));
}

void ZorNetworkReply::startRequest()
{
    if (m_finished)
        return;
    m_phase = Phase::Requesting;
    QUrl url(m_params.url, QUrl::TolerantMode);
    if (!m_params.query.isEmpty())
        url.setQuery(m_params.query);
    logInfo(QStringLiteral("[ZorNetworkReply::startRequest] Starting request reply=%1 method=%2 url=%3 timeoutMs=%4 "
                           "bodySize=%5 multipart=%6 needJwtAuth=%7 followRedirects=%8")
                .arg(self(), m_params.method, SafeUrlForLog(url), QString::number(m_params.timeoutMs),
                     QString::number(m_params.body.size()), flagForLog(m_params.multipart != nullptr),
                     flagForLog(m_params.needJwtAuth), flagForLog(m_params.followRedirects)));

    const bool carriesToken = m_params.headers.contains(QStringLiteral("Authorization"));
    if (carriesToken && !mayCarryCredentials(url)) {
        logWarning(QStringLiteral("[ZorNetworkReply::startRequest] Refusing to send a token over an insecure "
                                  "connection reply=%1 url=%2")
                       .arg(self(), SafeUrlForLog(url)));
        emitErrorAndDeleteLater(QStringLiteral("Refusing to send credentials over an insecure connection"));
        return;
    }

    QNetworkRequest request(url);
    // Redirects are checked one by one (onRedirected): never to plain HTTP
    // from HTTPS, and never with a token to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         m_params.followRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                  : QNetworkRequest::ManualRedirectPolicy);
    if (!m_params.anonymous)
        request.setRawHeader("user-agent", buildUserAgent().toUtf8());
    for (auto it = m_params.headers.constBegin(); it != m_params.headers.constEnd(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    QNetworkAccessManager *manager = ZorNetwork::instance()->networkAccessManager();
    if (!manager) {
        logWarning(QStringLiteral("[ZorNetworkReply::startRequest] Network access manager is null reply=%1")
                       .arg(self()));
        emitErrorAndDeleteLater(QStringLiteral("Network access manager not available"));
        return;
    }
    if (!m_params.anonymous)
        request.setRawHeader("x-hash", computeRequestHash(url, m_params.body, configuredHashSeed()).toUtf8());

    QNetworkReply *reply = nullptr;
    if (m_params.method == QLatin1String("POST")) {
        if (m_params.multipart) {
            reply = manager->post(request, m_params.multipart);
            if (reply) {
                m_params.multipart->setParent(reply);
                m_params.multipart = nullptr;
            }
        } else {
            if (!request.hasRawHeader("Content-Type"))
                request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            reply = manager->post(request, m_params.body);
        }
    } else if (m_params.method == QLatin1String("GET")) {
        reply = manager->get(request);
    } else {
        logWarning(QStringLiteral("[ZorNetworkReply::startRequest] Unsupported HTTP method reply=%1 method=%2 url=%3")
                       .arg(self(), m_params.method, SafeUrlForLog(m_params.url)));
        emitErrorAndDeleteLater(QStringLiteral("Unsupported HTTP method: ") + m_params.method);
        return;
    }
    if (!reply) {
        logWarning(QStringLiteral("[ZorNetworkReply::startRequest] Failed to create QNetworkReply reply=%1 method=%2 "
                                  "url=%3")
                       .arg(self(), m_params.method, SafeUrlForLog(m_params.url)));
        emitErrorAndDeleteLater(QStringLiteral("Failed to create network request"));
        return;
    }
    m_networkReply = reply;
    m_currentUrl = url;
    connect(reply, &QNetworkReply::finished, this, &ZorNetworkReply::onNetworkReplyFinished);
    connect(reply, &QNetworkReply::redirected, this, &ZorNetworkReply::onRedirected);
    connect(reply, &QNetworkReply::downloadProgress, this, &ZorNetworkReply::onDownloadProgress);
    logInfo(QStringLiteral("[ZorNetworkReply::startRequest] QNetworkReply created reply=%1 networkReply=%2 method=%3 "
                           "url=%4")
                .arg(self(), pointerForLog(reply), m_params.method, SafeUrlForLog(m_params.url)));
    m_timeoutTimer->start();
}

void ZorNetworkReply::onRedirected(const QUrl &target)
{
    if (m_finished || !m_networkReply || sender() != m_networkReply)
        return;
    // The Qt reply already reports the target as its URL here.
    const QUrl from = m_currentUrl;
    QString refusal;
    if (from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https"))
        refusal = QStringLiteral("Redirect to an insecure address refused");
    else if (m_params.headers.contains(QStringLiteral("Authorization")) && !isSameOrigin(from, target))
        refusal = QStringLiteral("Redirect to another host refused for a request with credentials");
    else if (m_params.namedByService)
        refusal = namedAddressRefusal(target, QUrl(m_params.serviceUrl), {});
    if (refusal.isEmpty()) {
        m_currentUrl = target;
        emit m_networkReply->redirectAllowed();
        return;
    }
    logWarning(QStringLiteral("[ZorNetworkReply::onRedirected] Redirect refused reply=%1 from=%2 to=%3")
                   .arg(self(), SafeUrlForLog(from), SafeUrlForLog(target)));
    m_timeoutTimer->stop();
    cleanupNetworkReply(true);
    emitErrorAndDeleteLater(refusal);
}

void ZorNetworkReply::onDownloadProgress(qint64 received, qint64 total)
{
    if (m_finished || !m_networkReply || sender() != m_networkReply || m_params.maxResponseBytes <= 0)
        return;
    if (received <= m_params.maxResponseBytes && total <= m_params.maxResponseBytes)
        return;
    logWarning(QStringLiteral("[ZorNetworkReply::onDownloadProgress] Response too large reply=%1 received=%2 "
                              "total=%3 limit=%4")
                   .arg(self(), QString::number(received), QString::number(total),
                        QString::number(m_params.maxResponseBytes)));
    m_timeoutTimer->stop();
    cleanupNetworkReply(true);
    emitErrorAndDeleteLater(QStringLiteral("Response too large"));
}

void ZorNetworkReply::onNetworkReplyFinished()
{
    if (m_finished)
        return;
    m_timeoutTimer->stop();
    QNetworkReply *reply = m_networkReply.data();
    if (!reply) {
        logWarning(QStringLiteral("[ZorNetworkReply::onNetworkReplyFinished] Network reply is null reply=%1")
                       .arg(self()));
        emitErrorAndDeleteLater(QStringLiteral("Network reply is null"));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const int error = reply->error();
    const QString qtErrorString = reply->errorString();
    const QUrl finalUrl = reply->url();
    m_lastError = error;
    m_httpStatus = status;
    cleanupNetworkReply(false);

    const JsonError jsonError = m_params.checkJsonError ? readJsonError(body) : JsonError{};
    logInfo(QStringLiteral("[ZorNetworkReply::onNetworkReplyFinished] Finished request reply=%1 networkReply=%2 "
                           "method=%3 url=%4 httpStatus=%5 networkError=%6 responseSize=%7 jsonError=%8")
                .arg(self(), pointerForLog(reply), m_params.method, SafeUrlForLog(finalUrl), QString::number(status),
                     QString::number(error), QString::number(body.size()), flagForLog(jsonError.present)));

    if (error != QNetworkReply::NoError) {
        logWarning(QStringLiteral("[ZorNetworkReply::onNetworkReplyFinished] Network error reply=%1 httpStatus=%2 "
                                  "networkError=%3 error=%4")
                       .arg(self(), QString::number(status), QString::number(error), SafeTextForLog(qtErrorString)));
        if (scheduleTransientRetry(error, status))
            return;
        if (!jsonError.present) {
            emitErrorAndDeleteLater(mapErrorText(qtErrorString));
            return;
        }
    }
    if (jsonError.present) {
        const QString text = mapErrorText(jsonError.text);
        logWarning(QStringLiteral("[ZorNetworkReply::onNetworkReplyFinished] JSON error reply=%1 httpStatus=%2 "
                                  "error=%3")
                       .arg(self(), QString::number(status), SafeTextForLog(text)));
        emitErrorAndDeleteLater(text);
        return;
    }
    deliver([this, &body] { emit replyFinished(body); });
}

void ZorNetworkReply::onTimeout()
{
    if (m_finished)
        return;
    logWarning(QStringLiteral("[ZorNetworkReply::onTimeout] Request timed out reply=%1 networkReply=%2 "
                              "jwtInterface=%3 timeoutMs=%4 status=%5 method=%6 url=%7")
                   .arg(self(), pointerForLog(m_networkReply.data()), pointerForLog(m_jwtInterface.data()),
                        QString::number(m_params.timeoutMs), phaseName(m_phase), m_params.method,
                        SafeUrlForLog(m_params.url)));
    m_lastError = QNetworkReply::TimeoutError;
    cleanupNetworkReply(true);
    cleanupJwtInterface();
    if (scheduleTransientRetry(QNetworkReply::TimeoutError, 0))
        return;
    emitErrorAndDeleteLater(mapErrorText(QStringLiteral("Request timeout")));
}

bool ZorNetworkReply::scheduleTransientRetry(int networkError, int httpStatus)
{
    if (m_finished || !m_params.retryTransientErrors || !isRetryableNetworkError(networkError, httpStatus)
        || !isSafeToResend(networkError, httpStatus))
        return false;
    if (m_retryCount >= kMaxRetries)
        return false;
    ++m_retryCount;
    const int delayMs = m_retryCount * kRetryStepMs;
    logWarning(QStringLiteral("[ZorNetworkReply::scheduleTransientRetry] Scheduling transient error retry reply=%1 "
                              "method=%2 url=%3 networkError=%4 httpStatus=%5 retry=%6 maxRetries=%7 delayMs=%8")
                   .arg(self(), m_params.method, SafeUrlForLog(m_params.url), QString::number(networkError),
                        QString::number(httpStatus), QString::number(m_retryCount), QString::number(kMaxRetries),
                        QString::number(delayMs)));
    m_retryTimer->start(delayMs);
    return true;
}

void ZorNetworkReply::onRetryTimeout()
{
    if (m_finished)
        return;
    logInfo(QStringLiteral("[ZorNetworkReply::onRetryTimeout] Retrying request reply=%1 method=%2 url=%3 retry=%4 "
                           "maxRetries=%5")
                .arg(self(), m_params.method, SafeUrlForLog(m_params.url), QString::number(m_retryCount),
                     QString::number(kMaxRetries)));
    startAttempt();
}

void ZorNetworkReply::finishAndDeleteLater()
{
    logInfo(QStringLiteral("[ZorNetworkReply::finishAndDeleteLater] Finishing reply=%1 networkReply=%2 "
                           "jwtInterface=%3")
                .arg(self(), pointerForLog(m_networkReply.data()), pointerForLog(m_jwtInterface.data())));
    m_finished = true;
    m_timeoutTimer->stop();
    m_retryTimer->stop();
    cleanupNetworkReply(false);
    cleanupJwtInterface();
    deleteLater();
}

void ZorNetworkReply::emitErrorAndDeleteLater(const QString &errorString)
{
    if (m_finished)
        return;
    logWarning(QStringLiteral("[ZorNetworkReply::emitErrorAndDeleteLater] Emitting error reply=%1 method=%2 url=%3 "
                              "error=%4")
                   .arg(self(), m_params.method, SafeUrlForLog(m_params.url), SafeTextForLog(errorString)));
    deliver([this, &errorString] { emit replyError(errorString); });
}

void ZorNetworkReply::deliver(const std::function<void()> &emitSignal)
{
    // Finished before the signal, so nothing a receiver does starts a second
    // outcome; the receiver may also delete the reply from its slot.
    m_finished = true;
    QPointer<ZorNetworkReply> alive(this);
    emitSignal();
    if (alive)
        finishAndDeleteLater();
}

void ZorNetworkReply::cleanupNetworkReply(bool abort)
{
    QNetworkReply *reply = m_networkReply.data();
    if (!reply)
        return;
    const bool running = reply->isRunning();
    logInfo(QStringLiteral("[ZorNetworkReply::cleanupNetworkReply] Cleaning network reply=%1 networkReply=%2 abort=%3 "
                           "running=%4")
                .arg(self(), pointerForLog(reply), flagForLog(abort), flagForLog(running)));
    m_networkReply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (abort && running)
        reply->abort();
    reply->deleteLater();
}

void ZorNetworkReply::cleanupJwtInterface()
{
    ZorNetworkInterfaceFetchJWT *provider = m_jwtInterface.data();
    if (!provider)
        return;
    logInfo(QStringLiteral("[ZorNetworkReply::cleanupJwtInterface] Cleaning JWT interface reply=%1 jwtInterface=%2")
                .arg(self(), pointerForLog(provider)));
    m_jwtInterface = nullptr;
    disconnect(provider, nullptr, this, nullptr);
    provider->deleteLater();
}

QString ZorNetworkReply::mapErrorText(const QString &text) const
{
    return m_params.errorTextMapper ? m_params.errorTextMapper(text) : text;
}
