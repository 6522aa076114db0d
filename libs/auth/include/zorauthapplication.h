#pragma once

// The account session: the signed-in user's profile, sign-in, profile
// refresh and sign-out, announced through signals. One per process.

#include "zorauth_export.h"
#include "zorauthtoken.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class QWidget;

namespace ZorAuth {

class ZORAUTH_EXPORT Application : public QObject
{
    Q_OBJECT
public:
    static Application *instance();

    const UserInfo &userInfo() const { return m_userInfo; }
    bool isLogined() const { return m_userInfo.isValid(); }

    // A successful sign-in reply {"token": {...}, "userInfo": {...}}; true when stored.
    bool onReceiveLoginInfo(const QJsonObject &reply);
    void loadUserInfo();
    // After a region switch: the selected region's login, if any.
    void reloadUserInfo();
    void fetchUserInfo(bool active);
    // Replaces a session-ended code with its message and ends the session
    // (once, however many requests report it).
    static QString onSessionError(QString &error);
    void clearLoginInfo();
    void logout();
    // Shows the one sign-in window (raises it when open); source names the
    // place that asks.
    void openLoginDialog(QWidget *parent, const QString &source);

    Token getAccessToken();
    Token getRefreshToken();

    // Changes with every sign-in and sign-out, so work started for one
    // session can tell that it ended.
    quint64 sessionGeneration() const { return m_generation; }
    // The stored refresh token ran out: the session ends here.
    void endExpiredSession();

Q_SIGNALS:
    void sigUserLogined();
    void sigUserLogout();
    void sigStartFetchUserInfo();
    void sigUserInfoRefreshed();
    void sigFetchUserInfoFailed(const QString &error);
    void sigLoginInfoExpired();

private:
    Application();
    void endSession();

    UserInfo m_userInfo;
    bool m_fetchingUserInfo = false;
    quint64 m_generation = 0;
};

} // namespace ZorAuth
