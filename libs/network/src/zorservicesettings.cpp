#include "zorservicesettings.h"

#include "zorupdatepublickey.h"

#include <QHash>

namespace {

struct Entry {
    const char *name;
    const char *defaultValue;
    bool isAddress;
};

// The deployment defaults. Addresses are origins without a path.
constexpr Entry kEntries[] = {
    {ZorServiceSettings::StatisticsHostCn, "https://stat.zorbel.cn", true},
    {ZorServiceSettings::StatisticsHostIntl, "https://stat.zorbel.com", true},
    {ZorServiceSettings::StatisticsClientIdCn, "6f1d2c3b-8a4e-4c5d-9e0f-1a2b3c4d5e6f", false},
    {ZorServiceSettings::StatisticsClientIdIntl, "2b7e9c41-5d3a-4f86-b0c2-7e8d9f0a1b2c", false},
    {ZorServiceSettings::ApiCn, "https://api.zorbel.cn", true},
    {ZorServiceSettings::ApiIntl, "https://api.zorbel.com", true},
    {ZorServiceSettings::WebOriginCn, "https://www.zorbel.cn", true},
    {ZorServiceSettings::WebOriginIntl, "https://www.zorbel.com", true},
    {ZorServiceSettings::UpdateService, "https://update.zorbel.com", true},
    {ZorServiceSettings::OcrMirrorCn, "https://download.zorbel.cn", true},
    {ZorServiceSettings::OcrMirrorCdn, "https://cdn.zorbel.com", true},
    {ZorServiceSettings::OcrMirrorIntl, "https://download.zorbel.com", true},
    {ZorServiceSettings::BaiduTranslate, "https://fanyi-api.baidu.com", true},
    {ZorServiceSettings::YouDaoTranslate, "https://openapi.youdao.com", true},
    // The request-signature key shared with the web service.
    {ZorServiceSettings::RequestHashSeed, "5a6f7262656c0001", false},
    {ZorServiceSettings::UpdatePublicKey, kZorUpdatePublicKeyPem, false},
};

const Entry *findEntry(const QString &name)
{
    for (const Entry &entry : kEntries) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

QHash<QString, QString> &programValues()
{
    static QHash<QString, QString> values;
    return values;
}

} // namespace

namespace ZorServiceSettings {

QString environmentName(const QString &name)
{
    const Entry *entry = findEntry(name);
    const bool isAddress = entry ? entry->isAddress : true;
    return QStringLiteral("ZORBEL_") + name + (isAddress ? QStringLiteral("_URL") : QString());
}

QString value(const QString &name)
{
    const QByteArray fromEnvironment = qgetenv(environmentName(name).toLatin1().constData());
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    const auto set = programValues().constFind(name);
    if (set != programValues().constEnd())
        return *set;
    const Entry *entry = findEntry(name);
    return entry ? QString::fromLatin1(entry->defaultValue) : QString();
}

void setValue(const QString &name, const QString &value)
{
    programValues().insert(name, value);
}

} // namespace ZorServiceSettings
