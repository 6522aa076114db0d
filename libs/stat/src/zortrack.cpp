#include "zortrack.h"

#include <zorlocalstorage.h>
#include <zorlogsanitizer.h>
#include <zormetadataclass.h>
#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorservicesettings.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QUuid>

namespace {

const char kProfileKey[] = "ZorTrack_RandomID";

QString &profileIdCache()
{
    static QString id;
    return id;
}

bool isMainlandChina()
{
    return ZorMetaDataClass::instance()->region == QLatin1String("cn");
}

QString regionSetting(const char *cn, const char *intl)
{
    return ZorServiceSettings::value(QString::fromLatin1(isMainlandChina() ? cn : intl));
}

QString architectureName(const QString &cpu)
{
    const auto has = [&cpu](const char *text) { return cpu.contains(QLatin1String(text)); };
    if (has("x86_64") || has("x64") || has("amd64"))
        return QStringLiteral("x64");
    if (has("arm64") || has("aarch64"))
        return QStringLiteral("ARM64");
    if (has("i386") || has("i686"))
        return QStringLiteral("x86");
    return cpu;
}

QString windowsVersion(int major, int minor, int build)
{
    if (major == 6 && minor >= 1 && minor <= 3)
        return QStringLiteral("6.%1").arg(minor);
    if (major == 10 && minor == 0)
        return build >= 22000 ? QStringLiteral("11.0") : QStringLiteral("10.0");
    if (major >= 10)
        return QStringLiteral("%1.%2").arg(major).arg(minor);
    return QStringLiteral("10.0");
}

} // namespace

ZorTrack *ZorTrack::instance()
{
    static ZorTrack track;
    return &track;
}

ZorTrack::ZorTrack() = default;

void ZorTrack::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 ZorTrack::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void ZorTrack::init(InitParams params)
{
    if (m_inited)
        return;
    m_sendStatistics = params.sendStatistics;
    ZorNetwork *client = ZorNetwork::instance();
    if (!client->hasEndpoint(QStringLiteral("ZorTrackAPI")))
        client->registerEndpoint(QStringLiteral("ZorTrackAPI"), ZorNetwork::EndpointInfo());
    initHeaders();
    m_inited = true;
}

void ZorTrack::initHeaders()
{
    m_headers.insert(QStringLiteral("openpanel-client-id"),
                     regionSetting(ZorServiceSettings::StatisticsClientIdCn, ZorServiceSettings::StatisticsClientIdIntl));
    m_headers.insert(QStringLiteral("Origin"),
                     regionSetting(ZorServiceSettings::WebOriginCn, ZorServiceSettings::WebOriginIntl));
    const QOperatingSystemVersion system = QOperatingSystemVersion::current();
    // Picked by kernel: the product type is the distribution's name here.
    m_headers.insert(QStringLiteral("User-Agent"),
                     browserUserAgent(QSysInfo::kernelType(), QSysInfo::currentCpuArchitecture(),
                                      system.majorVersion(), system.minorVersion(), system.microVersion()));
}

QString ZorTrack::browserUserAgent(const QString &kernelType, const QString &cpuArchitecture, int major, int minor,
                                   int micro)
{
    const QString arch = architectureName(cpuArchitecture);
    if (kernelType == QLatin1String("darwin")) {
        return QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X %1) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                              "Version/18.1 Safari/605.1.15")
            .arg(QStringLiteral("%1_%2").arg(major).arg(minor));
    }
    if (kernelType == QLatin1String("winnt")) {
        return QStringLiteral("Mozilla/5.0 (Windows NT %1; Win64; %2) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0")
            .arg(windowsVersion(major, minor, micro), arch);
    }
    if (kernelType == QLatin1String("linux")) {
        return QStringLiteral("Mozilla/5.0 (X11; Linux %1) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/131.0.0.0 Safari/537.36")
            .arg(cpuArchitecture);
    }
    return QStringLiteral("Mozilla/5.0 (%1; Win64; %2) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
                          "Safari/537.36")
        .arg(kernelType, arch);
}

void ZorTrack::trackEvent(QString name, QJsonObject properties)
{
    if (!m_inited) {
        qWarning().noquote() << "ZorTrack is not inited yet. Event not tracked." << name;
        return;
    }
    if (!properties.contains(QLatin1String("version")))
        properties.insert(QLatin1String("version"), QCoreApplication::applicationVersion());
    QJsonObject payload{{QStringLiteral("name"), name}, {QStringLiteral("properties"), properties}};
    postTrackData(QStringLiteral("track"), payload);
}

void ZorTrack::trackFailure(const QString &feature, const QString &reason, const QString &action)
{
    QJsonObject properties{{QStringLiteral("feature"), feature}, {QStringLiteral("reason"), reason}};
    if (!action.isEmpty())
        properties.insert(QLatin1String("action"), action);
    trackEvent(QStringLiteral("FeatureFailed"), properties);
}

void ZorTrack::identifier(QJsonObject properties)
{
    QJsonObject payload{{QStringLiteral("properties"), properties}};
    postTrackData(QStringLiteral("identify"), payload);
}

QString ZorTrack::getProfileID() const
{
    QString &id = profileIdCache();
    if (id.isEmpty()) {
        if (LocalStorage.contains(QLatin1String(kProfileKey))) {
            id = LocalStorage.get(QLatin1String(kProfileKey)).toString();
        } else {
            id = QUuid::createUuid().toString(QUuid::Id128);
            LocalStorage.set(QLatin1String(kProfileKey), id);
            LocalStorage.save();
        }
        qInfo().noquote() << "ZorTrack ProfileID:" << ZorLogSanitizer::SafeIdForLog(id);
    }
    return id;
}

void ZorTrack::postTrackData(const QString &type, QJsonObject &payload)
{
    if (!m_sendStatistics || !*m_sendStatistics)
        return;
    if (m_lastErrorTime > 0 && now() - m_lastErrorTime < kPauseAfterErrorMs)
        return;
    payload.insert(QLatin1String("profileId"), getProfileID());
    const QJsonObject body{{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}};

    ZorNetwork::PostParams params;
    params.endpoint = regionSetting(ZorServiceSettings::StatisticsHostCn, ZorServiceSettings::StatisticsHostIntl)
                      + QStringLiteral("/api/track");
    params.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    params.timeoutMs = kTimeoutMs;
    params.headers = m_headers;
    ZorNetworkReply *reply = ZorNetwork::instance()->post(std::move(params), nullptr);
    if (!reply) {
        onErrorOccured(QStringLiteral("Statistics address is not an http(s) URL"));
        return;
    }
    QObject::connect(reply, &ZorNetworkReply::replyError, reply,
                     [this](const QString &error) { onErrorOccured(error); });
}

void ZorTrack::onErrorOccured(const QString &error)
{
    m_lastErrorTime = now();
    qWarning().noquote() << "ZorTrack network error occurred:" << ZorLogSanitizer::SafeTextForLog(error);
}
