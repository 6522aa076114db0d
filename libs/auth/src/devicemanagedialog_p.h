#pragma once

// The signed-in devices of the account: one row per session, this device
// last, and a sign-out for each of the others.

#include "zorauth_export.h"

#include <QDateTime>
#include <QDialog>
#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ZorAuth {
class LoadingIndicator;
}

struct ZORAUTH_TESTS_EXPORT SessionOsInfo {
    QString osType;
    int osVerMajor = 0;
    int osVerMinor = 0;
    int osVerPatch = 0;
    QString hostName;
};

struct ZORAUTH_TESTS_EXPORT LoginSessionInfo {
    LoginSessionInfo() = default;
    explicit LoginSessionInfo(const QByteArray &json);

    // Active when seen within the last day before now.
    bool isActive(const QDateTime &now = QDateTime::currentDateTime()) const;
    QString osText() const;
    // "Just now", "%1 minutes ago" ... as seen at now.
    static QString relativeTime(const QDateTime &when, const QDateTime &now = QDateTime::currentDateTime());

    QString sessionId;
    SessionOsInfo osInfo;
    QDateTime updateAt;
    bool isCurrent = false;
};

class ZORAUTH_TESTS_EXPORT DeviceItem : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceItem(const LoginSessionInfo &session, QWidget *parent = nullptr);
    void logout();

Q_SIGNALS:
    void deviceDeleted();

private:
    void signOutFailed(const QString &message);

    QString m_sessionId;
    QPushButton *m_delete = nullptr;
};

class ZORAUTH_TESTS_EXPORT DeviceManageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeviceManageDialog(QWidget *parent = nullptr);
    ~DeviceManageDialog() override;

    void updateQSS();
    void fetchSessionList();
    void onSessionListReceived(const QByteArray &body);
    void onSessionListError(const QString &error);
    QWidget *listContainer() const { return m_list; }

private:
    ZorAuth::LoadingIndicator *m_loading = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;

    static DeviceManageDialog *s_instance;
};
