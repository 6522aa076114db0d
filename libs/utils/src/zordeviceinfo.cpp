#include "zordeviceinfo.h"

#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <QSysInfo>
#include <QUuid>

namespace {
const char kDevIdKey[] = "devID";

// Linux's machine id is 32 hex digits, so on Linux the stored id is the one used.
bool isUsableMachineId(const QString &id)
{
    return id.size() >= 36 && id != QLatin1String("00000000-0000-0000-0000-000000000000");
}
} // namespace

ZorDeviceInfo *ZorDeviceInfo::instance()
{
    static ZorDeviceInfo *theInstance = new ZorDeviceInfo(QString::fromUtf8(QSysInfo::machineUniqueId()));
    return theInstance;
}

ZorDeviceInfo::ZorDeviceInfo(const QString &machineId)
    : m_devID(machineId)
{
    qInfo().noquote() << "ZorDeviceInfo init uuid:" << ZorLogSanitizer::SafeIdForLog(machineId);
    const QString key = QString::fromLatin1(kDevIdKey);
    if (!isUsableMachineId(m_devID)) {
        if (LocalStorage.contains(key)) {
            m_devID = LocalStorage.get(key, QString()).toString();
            qWarning().noquote() << "ZorDeviceInfo MachineUniqueId is invalid, use local storage devID "
                                 << ZorLogSanitizer::SafeIdForLog(m_devID);
        } else {
            m_devID = QUuid::createUuid().toString();
            qInfo().noquote() << "ZorDeviceInfo generated new devID:" << ZorLogSanitizer::SafeIdForLog(m_devID);
            LocalStorage.set(key, m_devID);
        }
    }
    m_systemVersion = QSysInfo::prettyProductName();
    qInfo().noquote() << "ZorDeviceInfo system version:" << m_systemVersion;
}

QString ZorDeviceInfo::system() const { return QStringLiteral("linux"); }
QString ZorDeviceInfo::systemArch() const { return QSysInfo::currentCpuArchitecture(); }
int ZorDeviceInfo::packageType() const { return 4; }
QString ZorDeviceInfo::packageSuffix() const { return QStringLiteral("_linux_x64.zip"); }

QString ZorVersion()
{
    return QCoreApplication::applicationVersion();
}

QString ZorVersion3Part(QString version)
{
    if (version.isEmpty())
        version = QCoreApplication::applicationVersion();
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    return parts.mid(0, 3).join(QLatin1Char('.'));
}
