#include "zorupgrade.h"

#include "updatewindow.h"
#include "zorupgradeinternal.h"
#include "zorupgradeui.h"

#include "zordeviceinfo.h"
#include "zordownload.h"
#include "zordownloaditem.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zornetwork.h"
#include "zornetworkreply.h"
#include "zorwindowlevel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

using namespace ZorUpgradeInternal;

namespace {

ZorUpgrade *&instancePointer()
{
    static ZorUpgrade *instance = nullptr;
    return instance;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

ZorUpgrade *ZorUpgrade::getInstance()
{
    if (!instancePointer())
        instancePointer() = new ZorUpgrade;
    return instancePointer();
}

ZorUpgrade::ZorUpgrade()
{
    qRegisterMetaType<ZorUpgrade::CheckVersionResult>("ZorUpgrade::CheckVersionResult");
}

ZorUpgrade::~ZorUpgrade()
{
    if (m_updateWindow)
        delete m_updateWindow.data();
    if (instancePointer() == this)
        instancePointer() = nullptr;
}

void ZorUpgrade::init(UpgradeConfig config)
{
    m_upgradeMode = config.upgradeMode;
    m_upgradeType = config.upgradeType;
    m_quitCallback = config.quitCallback;
    SetQuitCallback(config.quitCallback);
    m_lastUpgradeMode = currentUpgradeMode();
    m_lastUpgradeType = currentUpgradeType();
    m_initialized = true;
    m_grayscaleValue = GrayscaleValue(ZorDeviceInfo::instance()->devID());
    qInfo().noquote() << "ZorUpgrade init with grayscale value: " << m_grayscaleValue;
}

int ZorUpgrade::currentUpgradeMode() const
{
    return m_upgradeMode ? *m_upgradeMode : 0;
}

int ZorUpgrade::currentUpgradeType() const
{
    return m_upgradeType ? *m_upgradeType : 0;
}

void ZorUpgrade::checkNewVersion(bool manual)
{
    if (manual) {
        // A user who asks sees every release the service offers.
        m_grayscaleValue = 0;
        if (m_checking) {
            m_manualCheck = true;
            return;
        }
    } else {
        if (currentUpgradeMode() == 0) {
            qInfo("[ZorUpgrade::checkNewVersion] Update check skipped by user setting");
            return;
        }
        if (m_checking)
            return;
    }

    const int channel = currentUpgradeType();
    const QString address = CheckAddress(channel);
    m_lastError.clear();
    const qint64 serial = ++m_requestSerial;
    m_checking = true;
    m_manualCheck = manual;

    ZorNetwork::GetParams params;
    params.endpoint = address;
    params.timeoutMs = 30000;
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params, this);
    if (!reply) {
        onCheckFailed(QStringLiteral("Invalid update service address"));
        return;
    }
    // An answer counts only while no newer request, mode or channel change
    // came in between; a changed channel asks again.
    const auto current = [this, serial, channel]() {
        if (serial != m_requestSerial)
            return false;
        ++m_requestSerial;
        if (channel != currentUpgradeType()) {
            m_checking = false;
            checkNewVersion(m_manualCheck);
            return false;
        }
        return true;
    };
    connect(reply, &ZorNetworkReply::replyFinished, this, [this, current](const QByteArray &body) {
        if (current())
            onHasNewVersionInfo(body);
    });
    connect(reply, &ZorNetworkReply::replyError, this, [this, current](const QString &error) {
        if (current())
            onCheckFailed(error);
    });
}

void ZorUpgrade::onCheckFailed(const QString &error)
{
    qWarning().noquote() << "[ZorUpgrade::checkNewVersion] Check failed:" << ZorLogSanitizer::SafeTextForLog(error);
    m_checking = false;
    m_manualCheck = false;
    m_lastError = error;
    Q_EMIT sigCheckVersionResult(CheckFailed);
}

void ZorUpgrade::onHasNewVersionInfo(const QByteArray &responseData)
{
    if (m_state == Installing) {
        m_checking = false;
        m_manualCheck = false;
        return;
    }
    const bool manual = m_manualCheck;
    m_checking = false;
    m_manualCheck = false;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(responseData, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "[ZorUpgrade::onHasNewVersionInfo] Failed to parse version info JSON:"
                             << parseError.errorString();
        m_lastError = parseError.errorString();
        Q_EMIT sigCheckVersionResult(CheckFailed);
        return;
    }
    if (!document.isArray()) {
        qWarning("[ZorUpgrade::onHasNewVersionInfo] Version info is not an array");
        m_lastError = QStringLiteral("version info is not array");
        Q_EMIT sigCheckVersionResult(CheckFailed);
        return;
    }
    const QJsonArray entries = document.array();
    if (entries.isEmpty()) {
        qInfo("[ZorUpgrade::onHasNewVersionInfo] No new version available");
        clearKnownUpdate();
        Q_EMIT sigCheckVersionResult(NoNewVersion);
        return;
    }
    QJsonObject chosen;
    bool found = false;
    for (const QJsonValue &value : entries) {
        if (value.isObject() && PassesGrayscaleGate(value.toObject(), m_grayscaleValue)) {
            chosen = value.toObject();
            found = true;
            break;
        }
    }
    if (!found) {
        qInfo("[ZorUpgrade::onHasNewVersionInfo] No suitable version found in grayscale test");
        clearKnownUpdate();
        Q_EMIT sigCheckVersionResult(NoNewVersion);
        return;
    }
    const QString version = chosen.value(QLatin1String("version")).toString();
    const QString skipped = LocalStorage.get(key(kSkipUpgradeVersion), QString()).toString();
    if (!skipped.isEmpty() && skipped == version) {
        qInfo().noquote() << "[ZorUpgrade::onHasNewVersionInfo] Version is skipped by user:" << version;
        clearKnownUpdate();
        Q_EMIT sigCheckVersionResult(NoNewVersion);
        return;
    }
    const ZorUpgradeInfo info = ZorUpgradeInfo::fromJson(chosen);
    if (!info.isComplete()) {
        qWarning("[ZorUpgrade::onHasNewVersionInfo] Missing version, download URL, or MD5");
        m_lastError = tr("The update information is incomplete.");
        Q_EMIT sigCheckVersionResult(CheckFailed);
        return;
    }
    if (!IsNewerVersion(info.version, InstalledVersion())) {
        qInfo().noquote() << "[ZorUpgrade::onHasNewVersionInfo] Offered version is not newer than the installed one:"
                          << info.version;
        clearKnownUpdate();
        Q_EMIT sigCheckVersionResult(NoNewVersion);
        return;
    }
    const QString targetPath = genUpgradeFileName(info.version + ZorDeviceInfo::instance()->packageSuffix());
    if (!m_knownUpdate.direct_md5.isEmpty()
        && (m_knownUpdate.direct_md5 != info.direct_md5 || m_upgradeFilePath != targetPath))
        cancelUpgradePlan();
    m_knownUpdate = info;
    m_upgradeFilePath = targetPath;
    qInfo().noquote() << "[ZorUpgrade::onHasNewVersionInfo] New upgrade info, version:" << info.version
                      << "download URL:" << ZorLogSanitizer::SafeUrlListForLog(info.direct_url);

    switch (DecideVersionFoundAction(currentUpgradeMode(), manual)) {
    case VersionFoundAction::Ignore:
        clearKnownUpdate();
        Q_EMIT sigCheckVersionResult(NoNewVersion);
        break;
    case VersionFoundAction::Download:
        m_state = UpdateAvailable;
        startDownload();
        Q_EMIT sigCheckVersionResult(NewVersion);
        if (manual)
            popupUpgradeDialog();
        break;
    case VersionFoundAction::Notify: {
        ZorDownloadItem *item = downloadItem();
        if (!(m_state == Downloading && item && item->state() == ZorDownloadItem::Running))
            m_state = UpdateAvailable;
        Q_EMIT sigCheckVersionResult(NewVersion);
        popupUpgradeDialog(manual);
        break;
    }
    }
}

bool ZorUpgrade::startDownload()
{
    if (m_state == Installing)
        return false;
    if (!IsInstalledCopy()) {
        // Nothing here could install the archive: leave the update offered.
        qInfo("[ZorUpgrade::startDownload] Not an installed copy; the update is not downloaded");
        return false;
    }
    if (m_knownUpdate.direct_url.isEmpty() || m_knownUpdate.direct_md5.isEmpty() || m_upgradeFilePath.isEmpty()) {
        qWarning("[ZorUpgrade::startDownload] Update information is incomplete");
        m_state = Failed;
        return false;
    }
    if (m_state == Downloading) {
        if (ZorDownloadItem *item = downloadItem()) {
            connect(item, &ZorDownloadItem::sigDownloadFinished, this, &ZorUpgrade::onDownloadFinished,
                    Qt::UniqueConnection);
            return true;
        }
    }
    m_state = Downloading;
    ZorDownloadItem *item = ZorDownload::getInstance()->download(key(kDownloadTask), m_knownUpdate.direct_url,
                                                                 m_upgradeFilePath, m_knownUpdate.direct_md5);
    if (!item) {
        qWarning("[ZorUpgrade::startDownload] Failed to create download task");
        m_state = Failed;
        return false;
    }
    connect(item, &ZorDownloadItem::sigDownloadFinished, this, &ZorUpgrade::onDownloadFinished, Qt::UniqueConnection);
    return true;
}

ZorDownloadItem *ZorUpgrade::downloadItem() const
{
    return ZorDownload::getInstance()->downloadItem(key(kDownloadTask));
}

void ZorUpgrade::onDownloadFinished(bool success)
{
    auto *from = qobject_cast<ZorDownloadItem *>(sender());
    if (from && from != downloadItem())
        return;
    if (!success) {
        qWarning("[ZorUpgrade::onDownloadFinished] Download failed");
        m_state = Failed;
        return;
    }
    m_state = Downloaded;
    if (currentUpgradeMode() == 1)
        setNextStartUpgrade();
    Q_EMIT sigUpgradeFileReady();
}

bool ZorUpgrade::isRestartToUpdateAvailable() const
{
    return m_state == ScheduledForRestart && IsInstalledCopy();
}

void ZorUpgrade::setNextStartUpgrade()
{
    if (m_state == ScheduledForRestart)
        return;
    if (m_state != Downloaded || !ShouldScheduleDownloadedUpgrade(currentUpgradeMode())) {
        qWarning("[ZorUpgrade::setNextStartUpgrade] Refusing to schedule a non-automatic upgrade");
        return;
    }
    LocalStorage.set(key(kUpgradeDescUrl), m_knownUpdate.desc_url);
    LocalStorage.set(key(kUpgradeFromVersion), QCoreApplication::applicationVersion());
    LocalStorage.set(key(kUpgradeTargetVersion), m_knownUpdate.version);
    LocalStorage.set(key(kUpgradePlanAuthorization), int(Authorized));
    LocalStorage.set(key(kUpgradeFilePath), m_upgradeFilePath);
    LocalStorage.save();
    m_state = ScheduledForRestart;
    qInfo("[ZorUpgrade::setNextStartUpgrade] Automatic upgrade scheduled for next start");
}

bool ZorUpgrade::startInstall()
{
    if (m_state == Installing) {
        qInfo("[ZorUpgrade::startInstall] Upgrade installation is already starting");
        return true;
    }
    if (m_upgradeFilePath.isEmpty()) {
        qWarning("[ZorUpgrade::startInstall] Upgrade file path is empty");
        return false;
    }
    if (!IsNewerVersion(m_knownUpdate.version, InstalledVersion())) {
        qWarning().noquote() << "[ZorUpgrade::startInstall] Refusing to install" << m_knownUpdate.version
                             << "over the newer or equal" << InstalledVersion();
        return false;
    }
    qInfo().noquote() << "[ZorUpgrade::startInstall] Starting installation from"
                      << ZorLogSanitizer::SafePathForLog(m_upgradeFilePath);
    ++m_requestSerial;
    m_checking = false;
    const UpgradeState previous = m_state;
    m_state = Installing;
    if (RunUpgrade(m_upgradeFilePath))
        return true;
    m_state = previous;
    return false;
}

void ZorUpgrade::cancelUpgradePlan()
{
    ZorDownloadItem *item = downloadItem();
    const bool planned = m_state != Idle || item || LocalStorage.contains(key(kUpgradeFilePath))
        || LocalStorage.contains(key(kUpgradePlanAuthorization));
    if (item)
        ZorDownload::getInstance()->cancel(item);
    if (!m_upgradeFilePath.isEmpty())
        QFile::remove(m_upgradeFilePath);
    ClearPendingUpgradePlan(true);
    LocalStorage.save();
    m_state = Idle;
    if (planned)
        Q_EMIT sigUpgradePlanCanceled();
}

void ZorUpgrade::clearKnownUpdate()
{
    cancelUpgradePlan();
    m_knownUpdate = ZorUpgradeInfo();
    m_upgradeFilePath.clear();
}

void ZorUpgrade::skipCurVersion()
{
    LocalStorage.set(key(kSkipUpgradeVersion), m_knownUpdate.version);
    cancelUpgradePlan();
    m_state = Idle;
}

void ZorUpgrade::onUpgradeModeChanged(int newMode)
{
    if (!m_initialized) {
        m_lastUpgradeMode = newMode;
        return;
    }
    if (newMode == m_lastUpgradeMode)
        return;
    const int oldMode = m_lastUpgradeMode;
    m_lastUpgradeMode = newMode;

    const bool manualPending = m_checking && m_manualCheck;
    ++m_requestSerial;
    m_checking = false;
    m_manualCheck = false;
    if (m_state == Installing)
        return;

    if (oldMode == 0) {
        clearKnownUpdate();
        checkNewVersion(manualPending);
        return;
    }
    const bool hasAddresses = !m_knownUpdate.direct_url.isEmpty();
    const bool hasMd5 = !m_knownUpdate.direct_md5.isEmpty();
    if (newMode == 1) {
        switch (m_state) {
        case Downloading:
            cancelUpgradePlan();
            if (manualPending)
                checkNewVersion(true);
            else if (hasAddresses && hasMd5)
                startDownload();
            return;
        default:
            break;
        }
        if (manualPending) {
            checkNewVersion(true);
            return;
        }
        switch (m_state) {
        case Failed:
        case UpdateAvailable:
            if (hasAddresses)
                startDownload();
            break;
        case Idle:
            checkNewVersion(false);
            break;
        case Downloaded:
            cancelUpgradePlan();
            if (hasAddresses && hasMd5)
                startDownload();
            else
                checkNewVersion(false);
            break;
        default:
            break;
        }
        return;
    }

    const bool hadUpdate = m_knownUpdate.version != LocalStorage.get(key(kSkipUpgradeVersion), QString()).toString()
        && hasAddresses && hasMd5;
    cancelUpgradePlan();
    if ((newMode == 0 || newMode == 2) && hadUpdate)
        m_state = UpdateAvailable;
    if (manualPending)
        checkNewVersion(true);
    else if (newMode == 2 && !hadUpdate)
        checkNewVersion(false);
}

void ZorUpgrade::onUpgradeTypeChanged(int newType)
{
    if (!m_initialized) {
        m_lastUpgradeType = newType;
        return;
    }
    if (newType == m_lastUpgradeType)
        return;
    m_lastUpgradeType = newType;
    if (m_state == Installing)
        return;
    const bool manualPending = m_checking && m_manualCheck;
    ++m_requestSerial;
    m_checking = false;
    m_manualCheck = false;
    LocalStorage.remove(key(kSkipUpgradeVersion));
    clearKnownUpdate();
    if (manualPending || currentUpgradeMode() != 0)
        checkNewVersion(manualPending);
}

void ZorUpgrade::popupUpgradeDialog(bool byUser)
{
    if (m_updateWindow)
        m_updateWindow->refreshContent();
    else
        m_updateWindow = new UpdateWindow(nullptr);
    // An update the check found by itself must not take the keyboard from
    // what the user is typing into.
    if (byUser)
        ShowUserWindow(m_updateWindow);
    else
        ShowWindowOnItsOwn(m_updateWindow);
}

UpdateWindow *ZorUpgrade::updateWindow() const
{
    return m_updateWindow.data();
}

void ZorUpgrade::restartToUpdate()
{
    if (m_state == ScheduledForRestart)
        handOverLater();
}

void ZorUpgrade::addOpenWorkQuery(std::function<bool()> query)
{
    if (query)
        m_openWorkQueries.append(std::move(query));
}

void ZorUpgrade::onSessionUnlocked()
{
    if (m_state != ScheduledForRestart)
        return;
    // Quitting would close what the user is working on; the tray entry and
    // the next start still install.
    const bool workOpen = std::any_of(m_openWorkQueries.cbegin(), m_openWorkQueries.cend(),
                                      [](const std::function<bool()> &query) { return query(); });
    if (m_openWorkQueries.isEmpty() || workOpen) {
        qInfo("[ZorUpgrade::onSessionUnlocked] Upgrade waits: work is open");
        return;
    }
    handOverLater();
}

void ZorUpgrade::handOverLater()
{
    if (m_handOverQueued)
        return;
    m_handOverQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_handOverQueued = false;
        if (m_state != ScheduledForRestart || startInstall())
            return;
        ZorUpgradeUi::showBox(ZorUpgradeUi::BoxKind::Warning, nullptr, tr("Update failed"),
                              tr("Failed to start the software update. Please try again."), QMessageBox::Ok);
    });
}
