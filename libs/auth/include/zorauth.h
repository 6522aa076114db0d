#pragma once

// Start-up of the account library: the per-region configuration, the
// program's hooks, the account endpoints and a few shared helpers.

#include "zorauth_export.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <functional>

class QLabel;

namespace ZorAuth {

// Bits of AuthConfig::loginMethods.
enum LoginMethod : int {
    LoginEmail = 0x02,
    LoginPhone = 0x04,
    LoginGoogle = 0x08,
    LoginApple = 0x10,
    LoginWeChat = 0x20,
};

struct AuthConfig {
    QString privacyPolicyUrl = QStringLiteral("https://www.zorbel.cn/privacy");
    QString termsOfServiceUrl = QStringLiteral("https://www.zorbel.cn/terms");
    QString loginDataDir; // empty: the application data folder
    int loginMethods = 0x3E;
    bool phoneBindingRequired = true;
    QString loginDataName = QStringLiteral("LoginData");
};

// What the session-ended notice shows; the program hands it to its
// notification window.
struct SessionNotice {
    QString title;
    QString message;
    int durationMs = -1;
    QString actionText;           // empty: no button
    std::function<void()> action; // runs when the button is clicked
};

struct AuthCallback {
    std::function<void()> showAccountPage;
    // Shows a notice to the user; until the program sets one, notices are
    // only logged.
    std::function<void(const SessionNotice &)> showNotice;
};

// Keeps the records and registers the account endpoints and the bearer-token
// provider with ZorNetwork. Called once at start-up.
ZORAUTH_EXPORT void init(const AuthCallback &callback, const AuthConfig &cn, const AuthConfig &intl);
// The record of the current operating region ("cn" or any other: international).
ZORAUTH_EXPORT const AuthConfig &config();
ZORAUTH_EXPORT const AuthCallback &callback();

struct PkcePair {
    QString verifier;
    QString challenge;
};

// A 43-character verifier and a 54-character challenge: Base64url of the
// verifier's SHA-256 followed by the current time in milliseconds (8 bytes,
// little-endian), which the account service expects.
ZORAUTH_EXPORT PkcePair generatePKCE();
// The device description sent as "osinfo".
ZORAUTH_EXPORT QJsonObject getOsInfo();
// The reply's JSON; errorText is its "error" member, else the network error.
ZORAUTH_EXPORT QJsonDocument handleZorReply(QNetworkReply *reply, QString &errorText);
// Downloads an http(s) picture into the label as a side × side square
// (side = even part of the label's height), a disc when rounded.
ZORAUTH_EXPORT void setNetImageToQLabel(QLabel *label, const QString &url, bool rounded);

enum ZorAuthExceptions {
    callbackUriValidationError = 0,
    idTokenValidationError = 1,
    authenticationError = 2,
    isLoadingError = 3,
    networkError = 4,
    apiError = 5,
};

} // namespace ZorAuth

class ZORAUTH_EXPORT ZorAuthException : public std::exception
{
public:
    ZorAuthException(ZorAuth::ZorAuthExceptions kind, const QString &message);
    ZorAuthException(ZorAuth::ZorAuthExceptions kind, QNetworkReply::NetworkError error, const QString &message);

    const char *what() const noexcept override;
    ZorAuth::ZorAuthExceptions kind() const { return m_kind; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    QString message() const { return m_message; }

    // The message of the most recently constructed exception, then empty.
    static QString PopError();

private:
    ZorAuth::ZorAuthExceptions m_kind;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    QString m_message;
    mutable QByteArray m_what;
    static QString mLastError;
};

ZORAUTH_EXPORT QDebug operator<<(QDebug debug, const ZorAuthException &exception);
