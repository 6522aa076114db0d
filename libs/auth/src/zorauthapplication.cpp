#include "zorauthapplication.h"

#include "zorauth.h"
#include "zorlogsanitizer.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zornetworkreply.h"
#include "zorstorage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

namespace ZorAuth {

namespace {

struct SessionCode {
    const char *code;
    const char *message;
};

const SessionCode kSessionCodes[] = {
    {"SessionLoginState.ForceLogout",
     QT_TRANSLATE_NOOP("QObject", "Your account has been logged out because it was used on too many devices.")},
    {"SessionLoginState.Logout", QT_TRANSLATE_NOOP("QObject", "Your account has been logged out.")},
    {"SessionLoginState.AdminForceLogout", QT_TRANSLATE_NOOP("QObject", "Your account has been logged out from this device.")},
    {"SessionLoginState.Unknown", QT_TRANSLATE_NOOP("QObject", "An unknown error occurred. Please log in again.")},
};

void showNotice(const SessionNotice &notice)
{
    const auto &show = callback().showNotice;
    if (show)
        show(notice);
    else
        qWarning().noquote() << "[Application::onSessionError] No notification window to show the notice"
                             << ZorLogSanitizer::SafeTextForLog(notice.message);
}

} // namespace

Application::Application()
{
    loadUserInfo();
}

Application *Application::instance()
{
    static Application *theInstance = new Application;
    return theInstance;
}

void Application::loadUserInfo()
{
    if (ZorStorage::instance()->isRefreshTokenExpired())
        return;
    m_userInfo.loadFromJson(ZorStorage::instance()->userInfoObject());
}

bool Application::onReceiveLoginInfo(const QJsonObject &reply)
{
    if (!reply.contains(QLatin1String("token")) || !reply.contains(QLatin1String("userInfo")))
        return false;
    const QJsonObject token = reply.value(QLatin1String("token")).toObject();
    const QJsonObject user = reply.value(QLatin1String("userInfo")).toObject();
    const auto text = [&token](const char *key) { return token.value(QLatin1String(key)).toString(); };
    const Token access = Token::fromValue(text("access"), text("accessExpiresAt"));
    const Token refresh = Token::fromValue(text("refresh"), text("refreshExpiresAt"));
    if (!access.isValid() || !refresh.isValid() || !ZorStorage::instance()->saveLoginInfo(access, refresh, user)) {
        qWarning("[Application::onReceiveLoginInfo] Cannot persist login information");
        return false;
    }
    ZorMetaDataClass::instance()->persistRegion();
    ++m_generation;
    m_userInfo.loadFromJson(user);
    emit sigUserLogined();
    emit sigUserInfoRefreshed();
    return true;
}

void Application::reloadUserInfo()
{
    const bool wasSignedIn = isLogined();
    ++m_generation;
    m_userInfo.clear();
    loadUserInfo();
    if (isLogined()) {
        qInfo("[Application::reloadUserInfo] User info reloaded for selected region");
        emit sigUserLogined();
        emit sigUserInfoRefreshed();
        return;
    }
    if (wasSignedIn)
        emit sigUserLogout();
    qInfo("[Application::reloadUserInfo] Selected region has no active login");
}

void Application::fetchUserInfo(bool active)
{
    if (!isLogined())
        return;
    emit sigStartFetchUserInfo();
    if (m_fetchingUserInfo)
        return;
    ZorNetwork::GetParams params;
    params.endpoint = QStringLiteral("FetchUserInfo");
    if (active)
        params.query.addQueryItem(QStringLiteral("active"), QStringLiteral("true"));
    params.timeoutMs = 30000;
    params.checkJsonError = true;
    params.followRedirects = false;
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params, this);
    if (!reply)
        return;
    m_fetchingUserInfo = true;
    const quint64 generation = m_generation;
    connect(reply, &ZorNetworkReply::replyFinished, this, [this, generation](const QByteArray &data) {
        m_fetchingUserInfo = false;
        const QJsonObject object = QJsonDocument::fromJson(data).object();
        // A profile that arrives after a sign-out belongs to nobody.
        if (!object.contains(QLatin1String("userId")) || generation != m_generation || !isLogined())
            return;
        m_userInfo.loadFromJson(object);
        ZorStorage::instance()->setUserInfoObject(object);
        emit sigUserInfoRefreshed();
    });
    connect(reply, &ZorNetworkReply::replyError, this, [this](const QString &error) {
        QString text = error;
        onSessionError(text);
        qWarning().noquote() << "fetchUserInfo error" << ZorLogSanitizer::SafeTextForLog(text);
        emit sigFetchUserInfoFailed(text);
        m_fetchingUserInfo = false;
    });
}

QString Application::onSessionError(QString &error)
{
    for (const SessionCode &row : kSessionCodes) {
        if (error != QLatin1String(row.code))
            continue;
        error = QCoreApplication::translate("QObject", row.message);
        Application *app = instance();
        // Several requests may report the same ended session: end it and
        // tell the user once.
        if (!app->isLogined() && !ZorStorage::instance()->hasRefreshToken())
            return error;
        app->endSession();
        SessionNotice notice;
        notice.title = QCoreApplication::translate("QObject", "Zorbel Notification");
        notice.message = error;
        notice.durationMs = 30000;
        if (const auto &show = callback().showAccountPage) {
            notice.actionText = QCoreApplication::translate("QObject", "Login");
            notice.action = show;
        }
        showNotice(notice);
        return error;
    }
    return error;
}

void Application::endSession()
{
    ++m_generation;
    m_userInfo.clear();
    ZorStorage::instance()->clearAll();
    emit sigUserLogout();
}

void Application::clearLoginInfo()
{
    endSession();
}

void Application::endExpiredSession()
{
    if (!isLogined() && !ZorStorage::instance()->hasRefreshToken())
        return;
    qInfo("[Application::endExpiredSession] Sign-in expired; signing out");
    ++m_generation;
    m_userInfo.clear();
    ZorStorage::instance()->clearAll();
    emit sigLoginInfoExpired();
    emit sigUserLogout();
}

void Application::logout()
{
    ZorNetwork::PostParams params;
    params.endpoint = QStringLiteral("Logout");
    params.timeoutMs = 5000;
    params.checkJsonError = true;
    if (ZorNetworkReply *reply = ZorNetwork::instance()->post(params, this)) {
        connect(reply, &ZorNetworkReply::replyError, this, [](const QString &error) {
            qWarning().noquote() << "logout error" << ZorLogSanitizer::SafeTextForLog(error);
        });
    }
    // Signed out here whether or not the service answers.
    QTimer::singleShot(100, this, &Application::clearLoginInfo);
}

Token Application::getAccessToken()
{
    ZorStorage *storage = ZorStorage::instance();
    return Token(storage->accessTokenValue(), storage->accessTokenExpiresAt().toMSecsSinceEpoch());
}

Token Application::getRefreshToken()
{
    ZorStorage *storage = ZorStorage::instance();
    return Token(storage->refreshTokenValue(), storage->refreshTokenExpiresAt().toMSecsSinceEpoch());
}

} // namespace ZorAuth
