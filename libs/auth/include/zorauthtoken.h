#pragma once

// The account's token and user records: plain values copied freely.

#include "zorauth_export.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QString>

namespace ZorAuth {

class ZORAUTH_EXPORT Token
{
public:
    Token() = default;
    Token(const QString &value, qint64 expiresAt);

    // expiresAt: an ISO 8601 date-time with milliseconds.
    static Token fromValue(QString value, QString expiresAt);
    static Token fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    void clear();
    QString value() const { return m_value; }
    qint64 expiresAt() const { return m_expiresAt; }
    QDateTime expiresAtDateTime() const;
    bool isValid() const;
    // True from marginSeconds (at least 0) before the expiry on, and for a
    // token without value or expiry.
    bool isExpired(qint64 marginSeconds) const;

private:
    QString m_value;
    qint64 m_expiresAt = 0; // milliseconds since the epoch, 0 for none
};

class ZORAUTH_EXPORT UserInfo
{
public:
    const QString &avatar() const { return m_avatar; }
    const QString &nickname() const { return m_nickname; }
    const QString &phone() const { return m_phone; }
    const QString &email() const { return m_email; }
    const QString &wechat() const { return m_wechat; }
    const QString &userId() const { return m_userId; }
    const QString &configHash() const { return m_configHash; }

    void clear();
    void loadFromJson(const QJsonObject &json);
    bool isValid() const { return !m_userId.isEmpty(); }

private:
    QString m_avatar;
    QString m_nickname;
    QString m_phone;
    QString m_email;
    QString m_wechat;
    QString m_userId;
    QString m_configHash;
};

// Names the fields present; their values only as log-safe fingerprints.
ZORAUTH_EXPORT QDebug operator<<(QDebug debug, const UserInfo &info);

} // namespace ZorAuth
