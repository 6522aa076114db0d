#include "zorstorage.h"

#include "zorauth.h"
#include "zorlogsanitizer.h"
#include "zormetadataclass.h"
#include "zorsecurestorage.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

const QString kAccessToken = QStringLiteral("zorAccessToken");
const QString kAccessExpiry = QStringLiteral("zorAccessTokenExpiresAt");
const QString kRefreshToken = QStringLiteral("zorRefreshToken");
const QString kRefreshExpiry = QStringLiteral("zorRefreshTokenExpiresAt");
const QString kUserInfo = QStringLiteral("zorUserInfo");
const QString kUserAttributes = QStringLiteral("zorUserAttributes");

constexpr qint64 kAccessMarginSeconds = 180;

std::unique_ptr<ZorStorage> &current()
{
    static std::unique_ptr<ZorStorage> theInstance;
    return theInstance;
}

QString regionName()
{
    return ZorMetaDataClass::instance()->region == QLatin1String("cn") ? QStringLiteral("cn") : QStringLiteral("intl");
}

} // namespace

ZorStorage *ZorStorage::instance()
{
    const ZorAuth::AuthConfig &config = ZorAuth::config();
    const QString path = config.loginDataDir + QLatin1Char('/') + config.loginDataName;
    std::unique_ptr<ZorStorage> &storage = current();
    if (storage && storage->m_path == path)
        return storage.get();
    if (storage) {
        qInfo().noquote() << "[ZorStorage::instance] Storage path changed; recreating instance"
                          << "from=" << ZorLogSanitizer::SafePathForLog(storage->m_path)
                          << "to=" << ZorLogSanitizer::SafePathForLog(path);
        storage.reset();
    }
    storage = std::make_unique<ZorStorage>(path);
    return storage.get();
}

ZorStorage::ZorStorage(const QString &path)
    : m_strategy(std::make_unique<ZorSecureStorageStrategy2>(path))
    , m_path(path)
{
    const bool healthy = m_strategy->isReady() && m_strategy->lastError() == NoError;
    (healthy ? qInfo() : qWarning()).noquote()
        << "[ZorStorage::ZorStorage] Secure storage initialized"
        << "path=" << ZorLogSanitizer::SafePathForLog(path) << "region=" << regionName() << "storageSuffix=" << ".bin2"
        << "isReady=" << (m_strategy->isReady() ? "true" : "false") << "lastError=" << int(m_strategy->lastError());
}

ZorStorage::~ZorStorage() = default;

bool ZorStorage::isReady() const { return m_strategy->isReady(); }
bool ZorStorage::hasAccessToken() const { return m_strategy->contains(kAccessToken); }
bool ZorStorage::hasRefreshToken() const { return m_strategy->contains(kRefreshToken); }
bool ZorStorage::hasUserInfoObject() const { return m_strategy->contains(kUserInfo); }
bool ZorStorage::hasUserAttributes() const { return m_strategy->contains(kUserAttributes); }

bool ZorStorage::hasCompleteInfo() const
{
    return hasAccessToken() && hasRefreshToken() && hasUserInfoObject() && hasUserAttributes()
        && !isRefreshTokenExpired();
}

QString ZorStorage::accessTokenValue() const { return m_strategy->read(kAccessToken); }
QString ZorStorage::refreshTokenValue() const { return m_strategy->read(kRefreshToken); }
QDateTime ZorStorage::accessTokenExpiresAt() const { return parseExpiry(m_strategy->read(kAccessExpiry)); }
QDateTime ZorStorage::refreshTokenExpiresAt() const { return parseExpiry(m_strategy->read(kRefreshExpiry)); }

QString ZorStorage::expiryText(const QDateTime &expiry)
{
    // UTC keeps the instant across daylight-saving and time-zone changes.
    return expiry.toUTC().toString(Qt::ISODate);
}

QDateTime ZorStorage::parseExpiry(const QString &text)
{
    // A text without zone designator is local time, as older versions wrote it.
    return QDateTime::fromString(text, Qt::ISODate);
}

bool ZorStorage::isAccessTokenExpired() const
{
    const QString text = m_strategy->read(kAccessExpiry);
    if (text.isEmpty())
        return true;
    const QDateTime expiry = parseExpiry(text);
    if (!expiry.isValid())
        return true;
    return expiry.toSecsSinceEpoch() - kAccessMarginSeconds < QDateTime::currentSecsSinceEpoch();
}

bool ZorStorage::isRefreshTokenExpired() const
{
    const QString text = m_strategy->read(kRefreshExpiry);
    if (text.isEmpty())
        return true;
    const QDateTime expiry = parseExpiry(text);
    return !expiry.isValid() || expiry < QDateTime::currentDateTime();
}

void ZorStorage::setAccessToken(const ZorAuth::Token &token)
{
    m_strategy->writeValues({{kAccessToken, token.value()}, {kAccessExpiry, expiryText(token.expiresAtDateTime())}},
                            false);
}

void ZorStorage::setRefreshToken(const ZorAuth::Token &token)
{
    m_strategy->writeValues({{kRefreshToken, token.value()}, {kRefreshExpiry, expiryText(token.expiresAtDateTime())}},
                            false);
}

bool ZorStorage::saveLoginInfo(const ZorAuth::Token &access, const ZorAuth::Token &refresh, const QJsonObject &userInfo)
{
    return m_strategy->writeValues(
        {{kAccessToken, access.value()},
         {kAccessExpiry, expiryText(access.expiresAtDateTime())},
         {kRefreshToken, refresh.value()},
         {kRefreshExpiry, expiryText(refresh.expiresAtDateTime())},
         {kUserInfo, QString::fromUtf8(QJsonDocument(userInfo).toJson(QJsonDocument::Compact))}},
        true);
}

bool ZorStorage::saveRefreshedTokens(const ZorAuth::Token &access, const ZorAuth::Token *refresh)
{
    QMap<QString, QString> values{{kAccessToken, access.value()},
                                  {kAccessExpiry, expiryText(access.expiresAtDateTime())}};
    if (refresh) {
        values.insert(kRefreshToken, refresh->value());
        values.insert(kRefreshExpiry, expiryText(refresh->expiresAtDateTime()));
    }
    return m_strategy->writeValues(values, false);
}

void ZorStorage::clearAccessToken()
{
    m_strategy->remove(kAccessToken);
    m_strategy->remove(kAccessExpiry);
}

void ZorStorage::clearRefreshToken()
{
    m_strategy->remove(kRefreshToken);
    m_strategy->remove(kRefreshExpiry);
}

void ZorStorage::setUserInfoObject(const QJsonObject &object)
{
    const QByteArray json = QJsonDocument(object).toJson();
    const int nul = json.indexOf('\0');
    m_strategy->write(kUserInfo, QString::fromUtf8(nul < 0 ? json : json.left(nul)));
}

QJsonObject ZorStorage::userInfoObject() const
{
    return QJsonDocument::fromJson(m_strategy->read(kUserInfo).toUtf8()).object();
}

void ZorStorage::setUserAttributes(const QString &attributes)
{
    m_strategy->write(kUserAttributes, attributes);
}

QString ZorStorage::getUserAttributes() const
{
    return m_strategy->read(kUserAttributes);
}

void ZorStorage::clearAll()
{
    for (const QString &key : {kAccessToken, kAccessExpiry, kRefreshToken, kRefreshExpiry, kUserInfo, kUserAttributes})
        m_strategy->remove(key);
}
