#pragma once

// The single HTTP client of the program. A request names a registered
// endpoint (or an absolute "http://"/"https://" URL), and the returned
// ZorNetworkReply reports the outcome once and deletes itself.

#include "zornetwork_export.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QHttpMultiPart;
class QImage;
class QNetworkAccessManager;
class QNetworkProxy;
class ZorNetworkInterfaceFetchJWT;
class ZorNetworkReply;
class ZorNetworkPrivate;

class ZORNETWORK_EXPORT ZorNetwork : public QObject
{
    Q_OBJECT
public:
    struct EndpointInfo {
        QString url;
        bool needJwtAuth = false;
        std::function<QString(const QString &)> errorTextMapper;
        // POST only: a non-empty result is the request's bearer token.
        std::function<QString(QString &)> jwtSupplier;
    };

    struct GetParams {
        QString endpoint;
        QUrlQuery query;
        int timeoutMs = 30000;
        QMap<QString, QString> headers;
        bool checkJsonError = true;
        bool followRedirects = false;
        // Largest body accepted; 0 or less keeps the client's limit.
        qint64 maxResponseBytes = 0;
        // For addresses outside the maker's services: the request carries no
        // identity (program user agent) and no request signature.
        bool anonymous = false;
        // The endpoint whose answer named this address (a picture, a sound
        // file). The request is then anonymous, https only, and goes neither
        // to this machine nor to a link-local or private network (by name,
        // by every address the host resolves to, and at each redirect),
        // unless that endpoint's own address is on one, as a local test
        // server or a private deployment is.
        QString namedBy;
    };

    struct PostParams {
        QString endpoint;
        QByteArray body;
        QUrlQuery query;
        int timeoutMs = 30000;
        QMap<QString, QString> headers;
        bool checkJsonError = true;
        bool followRedirects = false;
        bool retryTransientErrors = false;
        // Sent instead of body; the reply takes it over once created.
        QHttpMultiPart *multipart = nullptr;
        // As for GET: no program identity and no request signature.
        bool anonymous = false;
    };

    // How a variable's value goes into a URL: a base address ("https://host")
    // is inserted as it is, any other value is percent-encoded.
    enum class VariableKind { Value, BaseAddress };

    using VariableCallback = std::function<QString(const QString &)>;
    using FetchJWTFactory = std::function<ZorNetworkInterfaceFetchJWT *(QObject *)>;

    // Largest response body a reply accepts by default.
    static constexpr qint64 kDefaultMaxResponseBytes = 64 * 1024 * 1024;

    static ZorNetwork *instance();
    ~ZorNetwork() override;

    QNetworkAccessManager *networkAccessManager() const;

    void registerEndpoint(const QString &name, const EndpointInfo &info);
    bool hasEndpoint(const QString &name) const;
    const EndpointInfo &getEndpointInfo(const QString &name) const;

    void registerVariableCallback(const QString &name, VariableCallback callback,
                                  VariableKind kind = VariableKind::Value);
    // Replaces "{NAME}" placeholders; names without a callback stay as they
    // are and are listed in unresolved. A value of "." or ".." would become a
    // dot segment that the HTTP layer removes (URL parsing decodes "%2E"), so
    // such a placeholder also stays and its name is listed in refused.
    QString resolveUrlVariables(const QString &urlTemplate, QStringList *unresolved = nullptr,
                                QStringList *refused = nullptr) const;

    void registerFetchJWTInterface(FetchJWTFactory factory);
    ZorNetworkInterfaceFetchJWT *createFetchJWTInterface(QObject *parent) const;

    // Null for an unregistered endpoint name; the request starts on a later
    // pass of the event loop, so connect the reply's signals right away.
    ZorNetworkReply *get(GetParams params, QObject *parent = nullptr);
    ZorNetworkReply *post(PostParams params, QObject *parent = nullptr);

    void setProxy(const QNetworkProxy &proxy);
    // Connects to host:port through the proxy and calls back once, queued
    // into the context's thread.
    void verifyProxy(const QNetworkProxy &proxy, const QString &host, quint16 port, int timeoutMs,
                     QObject *context, std::function<void(bool ok, const QString &message)> callback);

    qint64 maxResponseBytes() const;
    void setMaxResponseBytes(qint64 bytes);

    static QString imageToBase64(const QImage &image);
    static QString imageToBase64Url(const QImage &image);

private:
    ZorNetwork();
    std::unique_ptr<ZorNetworkPrivate> d;
};
