#include "networkproxyutils.h"

#include "zorproxysecret.h"
#include "zorshellsettings.h"

#include "zornetwork.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace {

const QString kProxySetting = QStringLiteral("System.Network Proxy.NetworkProxy");

} // namespace

QString NetworkProxyParams::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), type);
    object.insert(QStringLiteral("host"), host);
    object.insert(QStringLiteral("port"), port);
    object.insert(QStringLiteral("username"), username);
    // The password never enters the settings text.
    object.insert(QStringLiteral("password"), QString());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

NetworkProxyParams NetworkProxyParams::fromJson(const QString &text)
{
    NetworkProxyParams params;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isEmpty() || !document.isObject())
        return params;
    const QJsonObject object = document.object();
    params.type = object.value(QStringLiteral("type")).toInt();
    if (params.type < 0 || params.type > 3)
        params.type = 0;
    params.host = object.value(QStringLiteral("host")).toString();
    params.port = object.value(QStringLiteral("port")).toInt();
    params.username = object.value(QStringLiteral("username")).toString();
    const QString legacy = object.value(QStringLiteral("password")).toString();
    if (legacy.isEmpty()) {
        params.password = ZorProxySecret::load();
    } else {
        // An older settings text held the password in the clear: it moves
        // to the secret store at once.
        params.password = legacy;
        params.storePassword();
    }
    return params;
}

bool NetworkProxyParams::storePassword() const
{
    return ZorProxySecret::store(password);
}

void applyProxySettingText(const QString &text)
{
    const NetworkProxyParams params = NetworkProxyParams::fromJson(text);
    // A password in the clear leaves the settings file.
    const QString cleaned = params.toJson();
    if (!QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("password")).toString().isEmpty()
        && ConfStorage::instance()->mConfValues.contains(kProxySetting))
        ConfStorage::instance()->set<QString>(kProxySetting, cleaned);
    if (params.type == 0) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        qInfo("[NetworkProxyUtils::ApplyConfigProxyToAppliction] Using system proxy configuration");
        return;
    }
    QNetworkProxy proxy(QNetworkProxy::ProxyType(params.type));
    if (params.type != QNetworkProxy::NoProxy) {
        proxy.setHostName(params.host);
        proxy.setPort(quint16(params.port));
        proxy.setUser(params.username);
        proxy.setPassword(params.password);
    }
    QNetworkProxy::setApplicationProxy(proxy);
    qInfo("[NetworkProxyUtils::ApplyConfigProxyToAppliction] Applied proxy type %d", params.type);
}

void ApplyConfigProxyToAppliction()
{
    applyProxySettingText(shellSetting<QString>(kProxySetting, QString()));
}

NetworkProxyVerifier::NetworkProxyVerifier(const NetworkProxyParams &params, QObject *parent)
    : QObject(parent), m_params(params)
{
}

void NetworkProxyVerifier::setTarget(const QString &host, quint16 port)
{
    m_targetHost = host;
    m_targetPort = port;
}

void NetworkProxyVerifier::verify()
{
    QNetworkProxy proxy(QNetworkProxy::ProxyType(m_params.type), m_params.host, quint16(m_params.port),
        m_params.username, m_params.password);
    ZorNetwork::instance()->verifyProxy(proxy, m_targetHost, m_targetPort, m_timeoutMs, this,
        [this](bool ok, const QString &message) { emit sigVerified(ok, message); });
}
