#pragma once

// The update manager: asks the update service for a newer version, applies
// the staged roll-out, the skip choice and the update mode, downloads the
// archive with its MD5, then shows the update window or plans the
// installation for the next start. The static part carries a plan across
// runs, hands it to the installer ZorbelAuxiliary and reports the outcome.

#include "zorupgradeinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class UpdateWindow;
class ZorDownloadItem;

class ZorUpgrade : public QObject
{
    Q_OBJECT
public:
    enum UpgradeState {
        Failed = -1,
        Idle = 0,
        Downloading = 1,
        Downloaded = 2,
        ScheduledForRestart = 3,
        Installing = 4,
        UpdateAvailable = 5,
    };
    Q_ENUM(UpgradeState)

    enum CheckVersionResult { NoNewVersion = 0, NewVersion = 1, CheckFailed = 2 };
    Q_ENUM(CheckVersionResult)

    struct UpgradeConfig {
        // The update mode (0 no check, 1 automatic, 2 ask) and channel (0
        // official, 1 beta) settings, read at every use; null counts as 0.
        int *upgradeMode = nullptr;
        int *upgradeType = nullptr;
        // Makes the program quit; also used after the installer started.
        std::function<void()> quitCallback;
    };

    static ZorUpgrade *getInstance();
    ~ZorUpgrade() override;

    void init(UpgradeConfig config);
    int currentUpgradeMode() const;
    int currentUpgradeType() const;

    void checkNewVersion(bool manual);
    bool startDownload();
    ZorDownloadItem *downloadItem() const;
    void setNextStartUpgrade();
    bool startInstall();
    void cancelUpgradePlan();
    void clearKnownUpdate();
    void skipCurVersion();
    void onUpgradeModeChanged(int newMode);
    void onUpgradeTypeChanged(int newType);
    // Shown by the user (activated) or by a check that found an update on its own.
    void popupUpgradeDialog(bool byUser = true);

    UpgradeState state() const { return m_state; }
    const ZorUpgradeInfo &knownUpdate() const { return m_knownUpdate; }
    QString lastError() const { return m_lastError; }
    QString upgradeFilePath() const { return m_upgradeFilePath; }
    int grayscaleValue() const { return m_grayscaleValue; }
    UpdateWindow *updateWindow() const;

    // The tray entry "Restart to update" is shown exactly while this is true.
    bool isRestartToUpdateAvailable() const;
    // The tray entry: hands a scheduled upgrade to the installer on the next
    // turn of the event loop; a failure shows the "Update failed" box.
    void restartToUpdate();
    // One owner's answer to whether the user has work open that quitting
    // would end (a capture, long screenshot, recording, dialog or editor;
    // pins do not count). Each owner adds its own; until one has, nothing is
    // handed over unattended.
    void addOpenWorkQuery(std::function<bool()> query);
    // Session unlocked: hands a scheduled upgrade over only when no work is
    // open; otherwise it waits for the tray entry or the next start.
    void onSessionUnlocked();

    // A pending plan at start-up: true when the installer took it over and
    // the program must end now, before any window.
    static bool CheckAndRunUpgrade();
    // Stages the installer and starts it on the archive; true when started.
    static bool RunUpgrade(const QString &upgradeFilePath);
    // After a restart: reports whether the planned upgrade took effect.
    static void CheckUpgradeSuccess();

Q_SIGNALS:
    void sigUpgradeFileReady();
    void sigUpgradePlanCanceled();
    void sigCheckVersionResult(ZorUpgrade::CheckVersionResult result);

public Q_SLOTS:
    void onHasNewVersionInfo(const QByteArray &responseData);
    void onDownloadFinished(bool success);

private:
    ZorUpgrade();
    void onCheckFailed(const QString &error);
    void handOverLater();

    ZorUpgradeInfo m_knownUpdate;
    UpgradeState m_state = Idle;
    int *m_upgradeMode = nullptr;
    int *m_upgradeType = nullptr;
    std::function<void()> m_quitCallback;
    QString m_upgradeFilePath;
    QPointer<UpdateWindow> m_updateWindow;
    QString m_lastError;
    int m_grayscaleValue = 0;
    bool m_checking = false;
    bool m_manualCheck = false;
    bool m_initialized = false;
    int m_lastUpgradeMode = 0;
    int m_lastUpgradeType = 0;
    qint64 m_requestSerial = 0;
    QList<std::function<bool()>> m_openWorkQueries;
    bool m_handOverQueued = false;
};
