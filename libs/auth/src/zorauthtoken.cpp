#include "zorauthtoken.h"

#include "zorlogsanitizer.h"

#include <QJsonValue>

namespace ZorAuth {

Token::Token(const QString &value, qint64 expiresAt)
    : m_value(value)
    , m_expiresAt(expiresAt)
{
}

Token Token::fromValue(QString value, QString expiresAt)
{
    return Token(value, QDateTime::fromString(expiresAt, Qt::ISODateWithMs).toMSecsSinceEpoch());
}

Token Token::fromJson(const QJsonObject &json)
{
    const QJsonValue value = json.value(QLatin1String("value"));
    const QJsonValue expiresAt = json.value(QLatin1String("expiresAt"));
    return Token(value.isString() ? value.toString() : QString(),
                 expiresAt.isDouble() ? static_cast<qint64>(expiresAt.toDouble()) : 0);
}

QJsonObject Token::toJson() const
{
    return QJsonObject{{QStringLiteral("value"), m_value}, {QStringLiteral("expiresAt"), static_cast<double>(m_expiresAt)}};
}

void Token::clear()
{
    m_value.clear();
    m_expiresAt = 0;
}

QDateTime Token::expiresAtDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(m_expiresAt);
}

bool Token::isValid() const
{
    return !m_value.isEmpty() && m_expiresAt > 0;
}

bool Token::isExpired(qint64 marginSeconds) const
{
    if (m_expiresAt <= 0 || m_value.isEmpty())
        return true;
    const qint64 margin = qMax<qint64>(0, marginSeconds);
    return QDateTime::currentMSecsSinceEpoch() >= m_expiresAt - margin * 1000;
}

void UserInfo::clear()
{
    *this = UserInfo();
}

void UserInfo::loadFromJson(const QJsonObject &json)
{
    clear();
    const auto field = [&json](const char *key) { return json.value(QLatin1String(key)).toString(); };
    m_userId = field("userId");
    m_avatar = field("avatar");
    m_nickname = field("nickName");
    m_phone = field("phone");
    m_email = field("email");
    m_wechat = field("wechat");
    m_configHash = field("config_hash");
}

QDebug operator<<(QDebug debug, const UserInfo &info)
{
    const QDebugStateSaver saver(debug);
    // Identifiers and contact details end up in log files: fingerprints only.
    const auto item = [&debug](const char *label, const QString &value) {
        if (!value.isEmpty())
            debug << label << ZorLogSanitizer::SafeTextForLog(value);
    };
    debug << "UserInfo(";
    item("\n  userId=", info.userId());
    item("\n  nickname=", info.nickname());
    const bool identity = !info.phone().isEmpty() || !info.email().isEmpty() || !info.wechat().isEmpty();
    if (identity)
        debug << "\n  identity={";
    item("\n    phone=", info.phone());
    item("\n    email=", info.email());
    item("\n    wechat=", info.wechat());
    if (identity)
        debug << "\n  }";
    item("\n  configHash=", info.configHash());
    item("\n  avatar=", info.avatar());
    debug << "\n)";
    return debug;
}

} // namespace ZorAuth
