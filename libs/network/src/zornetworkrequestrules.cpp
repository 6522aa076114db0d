#include "zornetworkrequestrules_p.h"

#include "zorservicesettings.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QVariant>

#include <xxhash.h>

#include <algorithm>

namespace ZorNetworkRules {

QString buildUserAgent()
{
    QString language;
    QString region;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        language = app->property("AppLanguage").toString();
        region = app->property("AppDistRegion").toString();
    }
    if (language.isEmpty())
        language = QStringLiteral("en-us");
    const QString system = QStringLiteral("Linux ") + QSysInfo::kernelVersion();
    return QStringLiteral("Zorbel;%1;%2;%3;%4;%5;%6")
        .arg(QCoreApplication::applicationVersion(), language, system, QSysInfo::currentCpuArchitecture(), region,
             language);
}

QString computeRequestHash(const QUrl &url, const QByteArray &body, quint64 seed)
{
    XXH64_state_t *state = XXH64_createState();
    XXH64_reset(state, seed);
    QString signedPart = url.path(QUrl::FullyDecoded);
    if (url.hasQuery())
        signedPart += QLatin1Char('?') + url.query(QUrl::PrettyDecoded);
    const QByteArray utf8 = signedPart.toUtf8();
    if (!utf8.isEmpty())
        XXH64_update(state, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!body.isEmpty())
        XXH64_update(state, body.constData(), static_cast<size_t>(body.size()));
    const XXH64_hash_t digest = XXH64_digest(state);
    XXH64_freeState(state);
    return QString::number(static_cast<qulonglong>(digest), 16);
}

quint64 configuredHashSeed()
{
    bool ok = false;
    const quint64 seed = ZorServiceSettings::value(QString::fromLatin1(ZorServiceSettings::RequestHashSeed))
                             .toULongLong(&ok, 16);
    if (!ok)
        qWarning("[ZorNetworkRules::configuredHashSeed] Request hash seed is not hexadecimal, using 0");
    return ok ? seed : 0;
}

bool mayCarryCredentials(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
                  == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isLocalNetworkAddress(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol)
        return isLocalNetworkAddress(QHostAddress(ipv4));
    static const QList<QPair<QHostAddress, int>> privateRanges{
        QHostAddress::parseSubnet(QStringLiteral("0.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("::/128")),
    };
    if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isSiteLocal()
        || address.isUniqueLocalUnicast())
        return true;
    for (const auto &range : privateRanges) {
        if (address.isInSubnet(range))
            return true;
    }
    return false;
}

bool isLocalNetworkHost(const QString &host)
{
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    return address.setAddress(name) && isLocalNetworkAddress(address);
}

QString namedAddressRefusal(const QUrl &named, const QUrl &service, const QList<QHostAddress> &resolved)
{
    const QString scheme = named.scheme().toLower();
    if (!named.isValid() || named.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("Address refused: not a web address");
    if (isLocalNetworkHost(service.host()))
        return QString();
    if (scheme != QLatin1String("https"))
        return QStringLiteral("Address refused: only https is fetched");
    const bool local = isLocalNetworkHost(named.host())
        || std::any_of(resolved.cbegin(), resolved.cend(), [](const QHostAddress &a) { return isLocalNetworkAddress(a); });
    return local ? QStringLiteral("Address refused: it is on this machine or a private network") : QString();
}

JsonError readJsonError(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return {};
    const QJsonValue error = document.object().value(QLatin1String("error"));
    switch (error.type()) {
    case QJsonValue::String:
        return {!error.toString().isEmpty(), error.toString()};
    case QJsonValue::Double:
        return {true, QString::number(error.toDouble())};
    case QJsonValue::Bool:
        return {error.toBool(), error.toBool() ? QStringLiteral("true") : QString()};
    case QJsonValue::Object:
        if (error.toObject().isEmpty())
            return {};
        return {true, QString::fromUtf8(QJsonDocument(error.toObject()).toJson(QJsonDocument::Compact))};
    case QJsonValue::Array:
        if (error.toArray().isEmpty())
            return {};
        return {true, QString::fromUtf8(QJsonDocument(error.toArray()).toJson(QJsonDocument::Compact))};
    default:
        return {};
    }
}

QString pointerForLog(const void *object)
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(object), 16);
}

} // namespace ZorNetworkRules
