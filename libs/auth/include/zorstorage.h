#pragma once

// The login data of the current operating region: tokens with their
// expiries, the user object and an attribute text, in the sealed storage
// "<loginDataDir>/<loginDataName>". Reach it through instance() on every use:
// a region switch replaces the instance.

#include "zorauth_export.h"
#include "zorauthtoken.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>

class ZorSecureStorageStrategy2;

class ZORAUTH_EXPORT ZorStorage
{
public:
    static ZorStorage *instance();

    explicit ZorStorage(const QString &path);
    ~ZorStorage();
    ZorStorage(const ZorStorage &) = delete;
    ZorStorage &operator=(const ZorStorage &) = delete;

    QString filePath() const { return m_path; }
    bool isReady() const;

    bool hasAccessToken() const;
    bool hasRefreshToken() const;
    bool hasUserInfoObject() const;
    bool hasUserAttributes() const;
    bool hasCompleteInfo() const;

    QString accessTokenValue() const;
    QString refreshTokenValue() const;
    QDateTime accessTokenExpiresAt() const;
    QDateTime refreshTokenExpiresAt() const;
    // The access token counts as expired from 180 s before its expiry.
    bool isAccessTokenExpired() const;
    bool isRefreshTokenExpired() const;

    void setAccessToken(const ZorAuth::Token &token);
    void setRefreshToken(const ZorAuth::Token &token);
    // A complete new sign-in; it may replace a login that cannot be read this run.
    bool saveLoginInfo(const ZorAuth::Token &access, const ZorAuth::Token &refresh, const QJsonObject &userInfo);
    bool saveRefreshedTokens(const ZorAuth::Token &access, const ZorAuth::Token *refresh);
    void clearAccessToken();
    void clearRefreshToken();
    void setUserInfoObject(const QJsonObject &object);
    QJsonObject userInfoObject() const;
    void setUserAttributes(const QString &attributes);
    QString getUserAttributes() const;
    bool saveLoginInfoJson(const QJsonObject &) { return true; }
    void clearAll();

    // Expiries are written in UTC ("Z"); older zone-less texts read as local time.
    static QString expiryText(const QDateTime &expiry);
    static QDateTime parseExpiry(const QString &text);

private:
    std::unique_ptr<ZorSecureStorageStrategy2> m_strategy;
    QString m_path;
};
