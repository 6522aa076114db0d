#include "zornetwork.h"

#include "zornetworkinterfacefetchjwt.h"
#include "zornetworkreply.h"

#include <zorlogsanitizer.h>

#include <QBuffer>
#include <QHttpMultiPart>
#include <QImage>
#include <QMetaObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

namespace {

struct Variable {
    ZorNetwork::VariableCallback callback;
    ZorNetwork::VariableKind kind = ZorNetwork::VariableKind::Value;
};

bool isAbsoluteUrl(const QString &endpoint)
{
    return endpoint.startsWith(QLatin1String("http://")) || endpoint.startsWith(QLatin1String("https://"));
}

bool isDotSegment(const QString &value)
{
    return value == QLatin1String(".") || value == QLatin1String("..");
}

// Endpoint names are plain identifiers; anything else may be a URL with a
// token in it and is logged in its safe form.
QString endpointForLog(const QString &endpoint)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (plainName.match(endpoint).hasMatch())
        return endpoint;
    return ZorLogSanitizer::SafeUrlForLog(QUrl(endpoint));
}

} // namespace

class ZorNetworkPrivate
{
public:
    // Made by the first request: Qt's manager loads the bearer plug-ins and
    // asks the system about its connections as it is built, work that the
    // program's start, which only declares endpoints, can do without.
    QNetworkAccessManager *manager = nullptr;
    std::optional<QNetworkProxy> proxy;
    ZorNetwork::FetchJWTFactory jwtFactory;
    std::map<QString, ZorNetwork::EndpointInfo> endpoints;
    std::map<QString, Variable> variables;
    qint64 maxResponseBytes = ZorNetwork::kDefaultMaxResponseBytes;

    // Fills url, needJwtAuth and errorTextMapper of a request; null when the
    // name is neither an absolute URL nor registered.
    const ZorNetwork::EndpointInfo *target(const ZorNetwork *client, const QString &endpoint,
                                           ZorNetworkReply::RequestParams &request) const;
};

namespace {
QMutex g_instanceMutex;
ZorNetwork *g_instance = nullptr;

const ZorNetwork::EndpointInfo &emptyEndpoint()
{
    static const ZorNetwork::EndpointInfo empty;
    return empty;
}
} // namespace

ZorNetwork *ZorNetwork::instance()
{
    QMutexLocker locker(&g_instanceMutex);
    if (!g_instance)
        g_instance = new ZorNetwork;
    return g_instance;
}

ZorNetwork::ZorNetwork() : d(std::make_unique<ZorNetworkPrivate>()) {}

ZorNetwork::~ZorNetwork()
{
    QMutexLocker locker(&g_instanceMutex);
    if (g_instance == this)
        g_instance = nullptr;
}

QNetworkAccessManager *ZorNetwork::networkAccessManager() const
{
    if (!d->manager) {
        d->manager = new QNetworkAccessManager(const_cast<ZorNetwork *>(this));
        if (d->proxy)
            d->manager->setProxy(*d->proxy);
    }
    return d->manager;
}

void ZorNetwork::registerEndpoint(const QString &name, const EndpointInfo &info)
{
    if (d->endpoints.count(name)) {
        qCritical() << "ZorNetwork: Endpoint already registered:" << name;
        return;
    }
    d->endpoints.emplace(name, info);
}

bool ZorNetwork::hasEndpoint(const QString &name) const
{
    return d->endpoints.count(name) > 0;
}

const ZorNetwork::EndpointInfo &ZorNetwork::getEndpointInfo(const QString &name) const
{
    const auto it = d->endpoints.find(name);
    if (it == d->endpoints.end()) {
        qWarning() << "Endpoint not found:" << endpointForLog(name);
        return emptyEndpoint();
    }
    return it->second;
}

void ZorNetwork::registerVariableCallback(const QString &name, VariableCallback callback, VariableKind kind)
{
    d->variables[name] = Variable{std::move(callback), kind};
}

QString ZorNetwork::resolveUrlVariables(const QString &urlTemplate, QStringList *unresolved,
                                        QStringList *refused) const
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([^}]+)\\}"));
    QString result = urlTemplate;
    auto matches = placeholder.globalMatch(urlTemplate);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        const auto it = d->variables.find(name);
        if (it == d->variables.end() || !it->second.callback) {
            // No dialog here: the request fails with a message its caller shows.
            qWarning() << "[ZorNetwork::resolveUrlVariables] Variable callback not found:" << name;
            if (unresolved)
                unresolved->append(name);
            continue;
        }
        QString value = it->second.callback(name);
        if (it->second.kind == VariableKind::Value) {
            if (isDotSegment(value)) {
                qWarning() << "[ZorNetwork::resolveUrlVariables] Variable value is a dot segment:" << name;
                if (refused)
                    refused->append(name);
                continue;
            }
            value = QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        result.replace(match.captured(0), value);
    }
    return result;
}

void ZorNetwork::registerFetchJWTInterface(FetchJWTFactory factory)
{
    d->jwtFactory = std::move(factory);
}

ZorNetworkInterfaceFetchJWT *ZorNetwork::createFetchJWTInterface(QObject *parent) const
{
    return d->jwtFactory ? d->jwtFactory(parent) : nullptr;
}

const ZorNetwork::EndpointInfo *ZorNetworkPrivate::target(const ZorNetwork *client, const QString &endpoint,
                                                          ZorNetworkReply::RequestParams &request) const
{
    QStringList unresolved;
    QStringList refused;
    const ZorNetwork::EndpointInfo *info = &emptyEndpoint();
    if (isAbsoluteUrl(endpoint)) {
        request.url = client->resolveUrlVariables(endpoint, &unresolved, &refused);
    } else {
        const auto it = endpoints.find(endpoint);
        if (it == endpoints.end())
            return nullptr;
        info = &it->second;
        request.url = client->resolveUrlVariables(info->url, &unresolved, &refused);
        request.needJwtAuth = info->needJwtAuth;
        request.errorTextMapper = info->errorTextMapper;
    }
    if (!unresolved.isEmpty())
        request.setupError = QStringLiteral("URL variable '{%1}' is not registered.").arg(unresolved.first());
    else if (!refused.isEmpty())
        request.setupError = QStringLiteral("URL variable '{%1}' would be a dot segment.").arg(refused.first());
    request.maxResponseBytes = maxResponseBytes;
    return info;
}

ZorNetworkReply *ZorNetwork::get(GetParams params, QObject *parent)
{
    ZorNetworkReply::RequestParams request;
    request.method = QStringLiteral("GET");
    if (!d->target(this, params.endpoint, request)) {
        qWarning() << "GET: Endpoint not found:" << endpointForLog(params.endpoint);
        return nullptr;
    }
    request.query = std::move(params.query);
    request.timeoutMs = params.timeoutMs;
    request.headers = std::move(params.headers);
    request.checkJsonError = params.checkJsonError;
    request.followRedirects = params.followRedirects;
    if (params.maxResponseBytes > 0)
        request.maxResponseBytes = params.maxResponseBytes;
    request.anonymous = params.anonymous;
    if (!params.namedBy.isEmpty()) {
        request.anonymous = true;
        request.namedByService = true;
        if (hasEndpoint(params.namedBy))
            request.serviceUrl = resolveUrlVariables(getEndpointInfo(params.namedBy).url);
    }
    return new ZorNetworkReply(std::move(request), parent);
}

ZorNetworkReply *ZorNetwork::post(PostParams params, QObject *parent)
{
    ZorNetworkReply::RequestParams request;
    request.method = QStringLiteral("POST");
    const EndpointInfo *info = d->target(this, params.endpoint, request);
    if (!info) {
        qWarning() << "POST: Endpoint not found:" << endpointForLog(params.endpoint);
        return nullptr;
    }
    if (!isAbsoluteUrl(params.endpoint) && info->jwtSupplier)
        request.jwt = info->jwtSupplier(request.url);
    request.body = std::move(params.body);
    request.query = std::move(params.query);
    request.timeoutMs = params.timeoutMs;
    request.headers = std::move(params.headers);
    request.checkJsonError = params.checkJsonError;
    request.followRedirects = params.followRedirects;
    request.retryTransientErrors = params.retryTransientErrors;
    request.multipart = params.multipart;
    request.anonymous = params.anonymous;
    return new ZorNetworkReply(std::move(request), parent);
}

void ZorNetwork::setProxy(const QNetworkProxy &proxy)
{
    d->proxy = proxy;
    if (d->manager)
        d->manager->setProxy(proxy);
}

void ZorNetwork::verifyProxy(const QNetworkProxy &proxy, const QString &host, quint16 port, int timeoutMs,
                             QObject *context, std::function<void(bool, const QString &)> callback)
{
    auto *socket = new QTcpSocket(this);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    timer->setInterval(timeoutMs);
    auto done = std::make_shared<bool>(false);
    QPointer<QObject> guardedContext(context);
    auto finish = [socket, timer, done, guardedContext, callback](bool ok, const QString &message) {
        if (*done)
            return;
        *done = true;
        timer->stop();
        socket->disconnectFromHost();
        socket->deleteLater();
        if (guardedContext && callback) {
            QMetaObject::invokeMethod(
                guardedContext.data(), [callback, ok, message] { callback(ok, message); }, Qt::QueuedConnection);
        }
    };
    connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true, QString()); });
    connect(socket, &QAbstractSocket::errorOccurred, socket,
            [finish, socket](QAbstractSocket::SocketError) { finish(false, socket->errorString()); });
    connect(timer, &QTimer::timeout, socket, [finish] { finish(false, QStringLiteral("Request timeout")); });
    socket->setProxy(proxy);
    timer->start();
    socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

qint64 ZorNetwork::maxResponseBytes() const
{
    return d->maxResponseBytes;
}

void ZorNetwork::setMaxResponseBytes(qint64 bytes)
{
    d->maxResponseBytes = bytes;
}

QString ZorNetwork::imageToBase64(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return QString::fromLatin1(bytes.toBase64());
}

QString ZorNetwork::imageToBase64Url(const QImage &image)
{
    return QStringLiteral("data:image/jpeg;base64,%1").arg(imageToBase64(image));
}
