#pragma once

// One logical request of ZorNetwork: optional bearer-token step, the HTTP
// exchange, a time-out per phase, transient retries for POST, and exactly
// one of replyFinished/replyError. It deletes itself afterwards; callers
// never delete it and cancel with abortAndDeleteLater().

#include "zornetwork_export.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QHttpMultiPart;
class QNetworkReply;
class QTimer;
class ZorNetworkInterfaceFetchJWT;

class ZORNETWORK_EXPORT ZorNetworkReply : public QObject
{
    Q_OBJECT
public:
    struct RequestParams {
        QString url;
        QString method;
        QUrlQuery query;
        QByteArray body;
        bool needJwtAuth = false;
        int timeoutMs = 30000;
        QMap<QString, QString> headers;
        std::function<QString(const QString &)> errorTextMapper;
        QString jwt;
        bool checkJsonError = true;
        bool followRedirects = false;
        bool retryTransientErrors = false;
        QHttpMultiPart *multipart = nullptr;
        // Set when the request cannot be sent as asked (an unresolved URL
        // variable); the reply then ends with this text instead.
        QString setupError;
        // Largest body accepted; 0 or less means no limit.
        qint64 maxResponseBytes = 0;
        // No program user agent and no request signature (other hosts).
        bool anonymous = false;
        // An address a service named: checked against the address of that
        // service (see ZorNetwork::GetParams::namedBy) before it is fetched.
        bool namedByService = false;
        QString serviceUrl;
    };

    enum class Phase { RequestingJWT, Requesting };

    static constexpr int kMaxRetries = 2;

    ZorNetworkReply(RequestParams params, QObject *parent = nullptr);
    ~ZorNetworkReply() override;

    void abortAndDeleteLater();

    int networkError() const;
    // The HTTP status of the last answer; 0 when none came.
    int httpStatus() const { return m_httpStatus; }
    bool isRetryableNetworkError() const;
    static bool isRetryableNetworkError(int networkError, int httpStatus);
    // A transient failure after which the server cannot have acted on the
    // request: it was never delivered, or the server said it did not take
    // it (503). Only these are sent again on their own; a time-out or a
    // dropped connection may come after the server received a POST.
    static bool isSafeToResend(int networkError, int httpStatus);
    // The request could not be delivered (no connection to the server).
    static bool neverReachedServer(int networkError);
    // The error text of a request that was never sent because the user is
    // not signed in, or the sign-in ended; once signed in it may be asked again.
    static bool isSignInFailure(const QString &errorString);

Q_SIGNALS:
    void replyFinished(const QByteArray &responseData);
    void replyError(const QString &errorString);

private:
    void startAttempt();
    void startJwtRequest();
    void onJwtFetched(const QString &jwt);
    void onJwtFetchFailed(const QString &errorString);
    void startRequest();
    // An address a service named: its name, then what it resolves to, is
    // checked before the request goes out.
    void checkNamedAddress();
    void onRedirected(const QUrl &target);
    void onDownloadProgress(qint64 received, qint64 total);
    void onNetworkReplyFinished();
    void onTimeout();
    bool scheduleTransientRetry(int networkError, int httpStatus);
    void onRetryTimeout();
    void deliver(const std::function<void()> &emitSignal);
    void finishAndDeleteLater();
    void emitErrorAndDeleteLater(const QString &errorString);
    void cleanupNetworkReply(bool abort);
    void cleanupJwtInterface();
    QString mapErrorText(const QString &text) const;
    QString self() const;

    RequestParams m_params;
    Phase m_phase = Phase::Requesting;
    QPointer<QNetworkReply> m_networkReply;
    QUrl m_currentUrl;
    int m_lastError = 0;
    int m_httpStatus = 0;
    QPointer<ZorNetworkInterfaceFetchJWT> m_jwtInterface;
    QTimer *m_timeoutTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    int m_retryCount = 0;
    bool m_finished = false;
};
