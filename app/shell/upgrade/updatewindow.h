#pragma once

// The update window: the running and the new version, the release notes,
// and buttons to download and install, skip the version, postpone, open the
// download page or cancel a running download. All state lives in the update
// manager; the window deletes itself when closed.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

class UpdateWindow : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateWindow(QWidget *parent = nullptr);
    ~UpdateWindow() override;

    void refreshContent();
    void updateQss();
    bool canStartInstall() const;
    bool userStartedUpgrade() const { return m_userStartedUpgrade; }

    void onBtnUpdateClicked();
    void onSkipCurVersion();
    void onBtnDetailsClicked();
    void onUpdateLater();
    void onDownloadProgress(int percent);
    void onDownloadFinished(bool success);
    void onUpgradeFileReady();
    void onUpgradePlanCanceled();
    void tryStartInstall();
    void showDownloadControls();
    void restoreInstallControls();

public Q_SLOTS:
    void reject() override;

private:
    void buildWidgets();
    void disconnectDownloadItem();

    bool m_userStartedUpgrade = false;
    QLabel *m_lblLogo = nullptr;
    QLabel *m_lblOldVersion = nullptr;
    QLabel *m_lblNewVersion = nullptr;
    QPushButton *m_btnDetails = nullptr;
    QTextEdit *m_edtVersionDesc = nullptr;
    QProgressBar *m_pgDownload = nullptr;
    QPushButton *m_btnSkipVersion = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QPushButton *m_btnUpdateLater = nullptr;
    QPushButton *m_btnCancelUpdate = nullptr;
    QLabel *m_lblNotInstalled = nullptr;
};
