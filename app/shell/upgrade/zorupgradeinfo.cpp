#include "zorupgradeinfo.h"

#include <QJsonArray>
#include <QRegularExpression>

ZorUpgradeInfo ZorUpgradeInfo::fromJson(const QJsonObject &object)
{
    ZorUpgradeInfo info;
    info.version = object.value(QLatin1String("version")).toString();
    info.created_at = object.value(QLatin1String("created_at")).toString();
    info.desc = object.value(QLatin1String("desc")).toString();
    info.desc_url = object.value(QLatin1String("desc_url")).toString();
    info.direct_md5 = object.value(QLatin1String("direct_md5")).toString();
    info.down_website = object.value(QLatin1String("down_website")).toString();
    info.type = object.value(QLatin1String("type")).toInt(0);
    const QJsonValue urls = object.value(QLatin1String("direct_url"));
    if (urls.isArray()) {
        for (const QJsonValue &url : urls.toArray())
            info.direct_url << url.toString();
    }
    return info;
}

bool ZorUpgradeInfo::isComplete() const
{
    static const QRegularExpression kVersion(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    return !version.isEmpty() && !direct_md5.isEmpty() && !direct_url.isEmpty()
        && kVersion.match(version).hasMatch();
}

QDebug operator<<(QDebug debug, const ZorUpgradeInfo &info)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "ZorUpgradeInfo: "
                              << "\n  version: " << info.version
                              << "\n  created_at: " << info.created_at
                              << "\n  desc_url: " << info.desc_url
                              << "\n  direct_md5: " << info.direct_md5
                              << "\n  down_website: " << info.down_website
                              << "\n  type: " << info.type
                              << "\n  direct_url: " << info.direct_url.join(QLatin1Char(' '));
    return debug;
}
