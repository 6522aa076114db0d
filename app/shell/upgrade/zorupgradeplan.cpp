// The plan that carries an automatic upgrade across program runs, the
// hand-over to the installer and the report after the restart.

#include "zorupgrade.h"
#include "zorstartedprogram.h"
#include "zorupgradeinternal.h"
#include "zorupgradeui.h"

#include "zordeviceinfo.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zorservicesettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>
#include <QVersionNumber>

#include <algorithm>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

std::function<void()> &quitCallback()
{
    static std::function<void()> callback;
    return callback;
}

ZorUpgradeInternal::HandOverLocator &handOverLocator()
{
    static ZorUpgradeInternal::HandOverLocator locator;
    return locator;
}

// The install folder carries a manifest; a build tree has none and is never handed over.
const char *const kManifestPath = "share/zorbel/manifest.json";
constexpr qint64 kMaxManifestBytes = 16 * 1024 * 1024;

QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

namespace ZorUpgradeInternal {

void SetQuitCallback(std::function<void()> callback)
{
    quitCallback() = std::move(callback);
}

int GrayscaleValue(const QString &deviceId)
{
    if (deviceId.isEmpty())
        return 0;
    const QByteArray digest = QCryptographicHash::hash(deviceId.toUtf8(), QCryptographicHash::Md5);
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16)
        | (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    return int(value % 100);
}

bool PassesGrayscaleGate(const QJsonObject &entry, int grayscaleValue)
{
    if (!entry.contains(QLatin1String("grayscale")))
        return true;
    const int gate = std::clamp(entry.value(QLatin1String("grayscale")).toInt(0), 1, 100);
    return grayscaleValue >= gate;
}

VersionFoundAction DecideVersionFoundAction(int upgradeMode, bool manual)
{
    switch (upgradeMode) {
    case 1: return VersionFoundAction::Download;
    case 2: return VersionFoundAction::Notify;
    case 0: return manual ? VersionFoundAction::Notify : VersionFoundAction::Ignore;
    default: return VersionFoundAction::Ignore;
    }
}

bool ShouldRunPendingUpgrade(int authorization)
{
    return authorization == Authorized;
}

bool ShouldScheduleDownloadedUpgrade(int upgradeMode)
{
    return upgradeMode == 1;
}

bool IsNewerVersion(const QString &candidate, const QString &installed)
{
    if (installed.isEmpty())
        return true;
    int suffix = 0;
    const QVersionNumber candidateNumber = QVersionNumber::fromString(candidate, &suffix).normalized();
    const QVersionNumber installedNumber = QVersionNumber::fromString(installed, &suffix).normalized();
    return !candidateNumber.isNull() && !installedNumber.isNull()
        && QVersionNumber::compare(candidateNumber, installedNumber) > 0;
}

bool IsSameMinorVersion(const QString &from, const QString &to)
{
    const QStringList a = from.split(QLatin1Char('.'));
    const QStringList b = to.split(QLatin1Char('.'));
    return a.size() >= 2 && b.size() >= 2 && a.at(0) == b.at(0) && a.at(1) == b.at(1);
}

QString CheckAddress(int channel)
{
    QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64"))
        arch = QStringLiteral("x64");
    const QCoreApplication *app = QCoreApplication::instance();
    const QString region = app ? app->property("AppDistRegion").toString() : QString();
    const QString language = app ? app->property("AppLanguage").toString() : QString();
    QString base = ZorServiceSettings::value(QString::fromLatin1(ZorServiceSettings::UpdateService));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base
        + QStringLiteral("/api/check/%1/%2/%3/%4/%5/%6/%7")
              .arg(QString::number(channel), pathSegment(QCoreApplication::applicationVersion()),
                   pathSegment(ZorDeviceInfo::instance()->system()), pathSegment(arch), pathSegment(region),
                   pathSegment(language), pathSegment(ZorDeviceInfo::instance()->packageSuffix()));
}

bool StageUpgradeHelper(const QString &source, const QString &folder, const QString &name, QString *output)
{
    if (!output)
        return false;
    output->clear();
    if (name.isEmpty() || !QFileInfo::exists(source))
        return false;
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString fileName = suffix.isEmpty() ? QStringLiteral("%1-%2").arg(base, uuid)
                                              : QStringLiteral("%1-%2.%3").arg(base, uuid, suffix);
    *output = QDir(folder).filePath(fileName);
    return QFile::copy(source, *output);
}

void SetHandOverLocator(HandOverLocator locator)
{
    handOverLocator() = std::move(locator);
}

HandOverPaths CurrentHandOverPaths()
{
    if (handOverLocator())
        return handOverLocator()();
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return {getHelpersProgram(QStringLiteral("ZorbelAuxiliary")),
            QDir(executableFolder + QStringLiteral("/..")).absolutePath()};
}

bool IsInstalledCopy()
{
    const QString folder = CurrentHandOverPaths().installFolder;
    return !folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kManifestPath)));
}

QString InstalledVersion()
{
    QFile manifest(QDir(CurrentHandOverPaths().installFolder).filePath(QString::fromLatin1(kManifestPath)));
    const QString version = manifest.open(QIODevice::ReadOnly)
        ? QJsonDocument::fromJson(manifest.read(kMaxManifestBytes)).object().value(QLatin1String("version")).toString()
        : QString();
    return version.isEmpty() ? QCoreApplication::applicationVersion() : version;
}

void ClearPendingUpgradePlan(bool completely)
{
    if (!LocalStorage.contains(key(kUpgradeFilePath)) && !LocalStorage.contains(key(kUpgradePlanAuthorization)))
        return;
    const QString file = LocalStorage.get(key(kUpgradeFilePath), QString()).toString();
    if (!file.isEmpty())
        QFile::remove(file);
    LocalStorage.remove(key(kUpgradeFilePath));
    LocalStorage.remove(key(kUpgradePlanAuthorization));
    if (completely) {
        LocalStorage.remove(key(kUpgradeDescUrl));
        LocalStorage.remove(key(kUpgradeFromVersion));
        LocalStorage.remove(key(kUpgradeTargetVersion));
    }
    LocalStorage.save();
}

} // namespace ZorUpgradeInternal

using namespace ZorUpgradeInternal;

bool ZorUpgrade::RunUpgrade(const QString &upgradeFilePath)
{
    const HandOverPaths paths = CurrentHandOverPaths();
    if (!QFileInfo::exists(upgradeFilePath)) {
        qWarning().noquote() << "[ZorUpgrade::RunUpgrade] Upgrade file does not exist:"
                             << ZorLogSanitizer::SafePathForLog(upgradeFilePath);
        return false;
    }
    if (paths.installer.isEmpty() || !QFileInfo::exists(paths.installer)) {
        qWarning().noquote() << "[ZorUpgrade::RunUpgrade] Upgrade helper does not exist:"
                             << ZorLogSanitizer::SafePathForLog(paths.installer);
        return false;
    }
    if (!IsInstalledCopy()) {
        qWarning().noquote() << "[ZorUpgrade::RunUpgrade] Not an installed copy (no manifest):"
                             << ZorLogSanitizer::SafePathForLog(paths.installFolder);
        return false;
    }

    QString staged;
    if (!StageUpgradeHelper(paths.installer, getAppDataPath(TempDir), QStringLiteral("ZorbelAuxiliary"), &staged)) {
        qWarning().noquote() << "[ZorUpgrade::RunUpgrade] Failed to copy upgrade helper from"
                             << ZorLogSanitizer::SafePathForLog(paths.installer) << "to"
                             << ZorLogSanitizer::SafePathForLog(staged);
        return false;
    }
    QFile helper(staged);
    if (!helper.setPermissions(helper.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                               | QFileDevice::ExeOther)) {
        qWarning().noquote() << "[ZorUpgrade::RunUpgrade] Failed to set executable permissions for"
                             << ZorLogSanitizer::SafePathForLog(staged);
        helper.remove();
        return false;
    }

    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QStringList arguments{QStringLiteral("Upgrade"), paths.installFolder, upgradeFilePath, pid};
    qInfo().noquote() << "[ZorUpgrade::RunUpgrade] Starting upgrade process:" << ZorLogSanitizer::SafePathForLog(staged)
                      << "args:"
                      << QStringList{arguments.at(0), ZorLogSanitizer::SafePathForLog(paths.installFolder),
                                     ZorLogSanitizer::SafePathForLog(upgradeFilePath), pid}
                             .join(QStringLiteral(", "));
    if (!ZorStartedProgram::startDetached(staged, arguments, QCoreApplication::applicationDirPath())) {
        qWarning().noquote() << "[ZorUpgrade::RunUpgrade] Failed to start upgrade helper:"
                             << ZorLogSanitizer::SafePathForLog(staged);
        helper.remove();
        return false;
    }
    LocalStorage.remove(key(kUpgradeFilePath));
    LocalStorage.remove(key(kUpgradePlanAuthorization));
    LocalStorage.remove(key(kUpgradeFailedVersion));
    // The helper ends this process: the plan is gone from the file first.
    LocalStorage.save();
    if (quitCallback())
        quitCallback()();
    return true;
}

bool ZorUpgrade::CheckAndRunUpgrade()
{
    if (!LocalStorage.contains(key(kUpgradeFilePath)) && !LocalStorage.contains(key(kUpgradePlanAuthorization)))
        return false;
    if (!ShouldRunPendingUpgrade(LocalStorage.get(key(kUpgradePlanAuthorization), 0).toInt())) {
        qInfo("[ZorUpgrade::CheckAndRunUpgrade] Ignoring an unauthorized pending upgrade");
        ClearPendingUpgradePlan(true);
        return false;
    }
    const QString target = LocalStorage.get(key(kUpgradeTargetVersion), QString()).toString();
    const QString file = LocalStorage.get(key(kUpgradeFilePath), QString()).toString();
    if (target.isEmpty() || file.isEmpty()) {
        qWarning("[ZorUpgrade::CheckAndRunUpgrade] Ignoring an incomplete pending upgrade");
        ClearPendingUpgradePlan(true);
        return false;
    }
    if (target == QCoreApplication::applicationVersion()) {
        qInfo("[ZorUpgrade::CheckAndRunUpgrade] Target version is already installed");
        ClearPendingUpgradePlan(false);
        return false;
    }
    if (!IsNewerVersion(target, InstalledVersion())) {
        qWarning().noquote() << "[ZorUpgrade::CheckAndRunUpgrade] Refusing a pending upgrade to" << target
                             << "over the newer or equal" << InstalledVersion();
        ClearPendingUpgradePlan(true);
        return false;
    }
    if (RunUpgrade(file))
        return true;
    ClearPendingUpgradePlan(false);
    return false;
}

void ZorUpgrade::CheckUpgradeSuccess()
{
    if (!LocalStorage.contains(key(kUpgradeDescUrl)))
        return;
    const QString running = QCoreApplication::applicationVersion();
    const QString from = LocalStorage.get(key(kUpgradeFromVersion), QString()).toString();
    const QString descUrl = LocalStorage.get(key(kUpgradeDescUrl), QString()).toString();
    const QString target = LocalStorage.get(key(kUpgradeTargetVersion), QString()).toString();
    LocalStorage.remove(key(kUpgradeTargetVersion));
    LocalStorage.remove(key(kUpgradeDescUrl));
    LocalStorage.remove(key(kUpgradeFromVersion));
    cleanUpgradeFiles();

    const auto openNotes = [descUrl] { ZorUpgradeUi::openServicePage(descUrl); };
    if (running == target) {
        qInfo().noquote() << "upgrade success from " + from + " to " + target;
        if (!IsSameMinorVersion(from, target)) {
            ZorUpgradeNotice notice;
            notice.title = tr("Zorbel Upgrade Success");
            notice.message = tr("Zorbel successful upgrade to %1").arg(ZorVersion3Part(target));
            notice.buttonText = tr("Update Details");
            notice.onButton = openNotes;
            notice.durationMs = 15000;
            notice.noAskAgainId = QStringLiteral("UpgradeSuccess");
            ZorUpgradeUi::showNotice(notice);
        }
    } else {
        qWarning().noquote() << "upgrade failed, target version: " + target;
        const bool reported = LocalStorage.contains(key(kUpgradeFailedVersion))
            && LocalStorage.get(key(kUpgradeFailedVersion), QString()).toString() == target;
        if (!reported) {
            ZorUpgradeNotice notice;
            notice.title = tr("Upgrade Failed");
            notice.message = tr("Failed to upgrade to %1").arg(ZorVersion3Part(target));
            notice.buttonText = tr("Manual Download");
            notice.onButton = openNotes;
            ZorUpgradeUi::showNotice(notice);
            LocalStorage.set(key(kUpgradeFailedVersion), target);
        }
    }
    LocalStorage.save();
}
