#include "zorauth.h"

#include "zoraccesstokenmanage.h"
#include "zorauthapplication.h"
#include "zordeviceinfo.h"
#include "zorfileutils.h"
#include "zorimagedecode.h"
#include "zorlogsanitizer.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zornetworkreply.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator64>
#include <QSysInfo>
#include <QtEndian>

namespace ZorAuth {

namespace {

struct LibraryState {
    AuthCallback callback;
    AuthConfig cn;
    AuthConfig intl;
};

LibraryState &state()
{
    static LibraryState theState;
    return theState;
}

struct EndpointRow {
    const char *name;
    const char *path;
    bool bearer;
    bool mapsSessionErrors;
};

const EndpointRow kEndpoints[] = {
    {"LoginCreateSocialSession", "/login/social/new", false, false},
    {"LoginCheckSocialSession", "/login/social/check", false, false},
    {"LoginSendCode", "/login/code/send", false, false},
    {"LoginVerifyCode", "/login/code/verify", false, false},
    {"LoginBindPhoneSend", "/login/code/verify/bindphone/send", false, false},
    {"LoginBindPhoneVerify", "/login/code/verify/bindphone/verify", false, false},
    {"ResetPasswordSend", "/login/password/reset/send", false, false},
    {"ResetPasswordVerify", "/login/password/reset/verify", false, false},
    {"LoginPassword", "/login/password", false, false},
    {"NewAccessToken", "/token/new_access_token", false, false},
    {"Logout", "/logout", true, false},
    {"FetchUserInfo", "/info/userinfo", true, true},
    {"UserVerifySend", "/verify/send", true, true},
    {"UserVerifyCode", "/verify/verifyCode", true, true},
    {"UserVerifyWxNew", "/verify/wx/new", true, true},
    {"UserVerifyWxCheck", "/verify/wx/check", true, true},
    {"UserBindPhone", "/bind/phone", true, true},
    {"UserUnbindWeChat", "/bind/wechat/unbind", true, true},
    {"UserBindWeChat", "/bind/wechat/bind", true, true},
    {"UserChangeEmail", "/bind/email", true, true},
    {"UserBindEmail", "/bind/email/bind", true, true},
    {"UserUnbindEmail", "/bind/email/unbind", true, true},
    {"GetLoginSessionList", "/login_session/list", true, true},
    {"LogoutLoginSession", "/login_session/logout", true, true},
    {"DestroyAccount", "/destroy/account", true, true},
    {"UserConfigGet", "/config/get", true, false},
    {"UserConfigUpdate", "/config/update", true, true},
};

void defaultLoginDataDir(AuthConfig &config)
{
    if (!config.loginDataDir.isEmpty())
        return;
    // Never the working folder: it may be anywhere, shared or read-only.
    config.loginDataDir = getAppRootPath();
    qWarning().noquote() << "[ZorAuth::init] loginDataDir is empty; using the application data folder"
                         << ZorLogSanitizer::SafePathForLog(config.loginDataDir);
}

QString mapSessionError(const QString &error)
{
    QString text = error;
    return Application::onSessionError(text);
}

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

void init(const AuthCallback &callback, const AuthConfig &cn, const AuthConfig &intl)
{
    LibraryState &s = state();
    s.callback = callback;
    s.cn = cn;
    s.intl = intl;
    defaultLoginDataDir(s.cn);
    defaultLoginDataDir(s.intl);
    ZorNetwork *network = ZorNetwork::instance();
    for (const EndpointRow &row : kEndpoints) {
        ZorNetwork::EndpointInfo info;
        info.url = QStringLiteral("{API_ENDPOINT}/auth3") + QLatin1String(row.path);
        info.needJwtAuth = row.bearer;
        if (row.mapsSessionErrors)
            info.errorTextMapper = mapSessionError;
        network->registerEndpoint(QLatin1String(row.name), info);
    }
    network->registerFetchJWTInterface([](QObject *parent) { return FetchJWT::create(parent); });
}

const AuthConfig &config()
{
    return ZorMetaDataClass::instance()->region == QLatin1String("cn") ? state().cn : state().intl;
}

const AuthCallback &callback()
{
    return state().callback;
}

PkcePair generatePKCE()
{
    QByteArray random(32, Qt::Uninitialized);
    for (int i = 0; i < random.size(); i += 4)
        qToLittleEndian(QRandomGenerator64::system()->generate(), random.data() + i);
    PkcePair pair;
    pair.verifier = base64Url(random);
    QByteArray challenge = QCryptographicHash::hash(pair.verifier.toUtf8(), QCryptographicHash::Sha256);
    QByteArray time(8, Qt::Uninitialized);
    qToLittleEndian(static_cast<qint64>(QDateTime::currentMSecsSinceEpoch()), time.data());
    pair.challenge = base64Url(challenge + time);
    return pair;
}

QJsonObject getOsInfo()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    return QJsonObject{
        {QStringLiteral("os_type"), QStringLiteral("linux")},
        {QStringLiteral("os_ver_major"), os.majorVersion()},
        {QStringLiteral("os_ver_minor"), os.minorVersion()},
        {QStringLiteral("os_ver_patch"), os.microVersion()},
        {QStringLiteral("host_name"), QSysInfo::machineHostName()},
        {QStringLiteral("id"), ZorDeviceInfo::instance()->devID()},
        {QStringLiteral("appid"), QStringLiteral("zorbel")},
    };
}

QJsonDocument handleZorReply(QNetworkReply *reply, QString &errorText)
{
    errorText = QString();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isObject() && document.object().contains(QLatin1String("error"))) {
        errorText = document.object().value(QLatin1String("error")).toString();
        return document;
    }
    if (reply->error() != QNetworkReply::NoError)
        errorText = reply->errorString();
    return document;
}

namespace {

// An avatar is shown a few dozen pixels wide.
constexpr qint64 kMaxAvatarPixels = 4096 * 4096;

void showAvatar(QLabel *target, const QPixmap &picture, bool rounded)
{
    const int side = 2 * (target->height() / 2);
    if (picture.isNull() || side <= 0) {
        target->setPixmap(QPixmap());
        return;
    }
    QPixmap canvas(side, side);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    if (rounded) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRect(0, 0, side, side), side / 2, side / 2);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    }
    painter.drawPixmap(QRect(0, 0, side, side), picture);
    painter.end();
    target->setPixmap(canvas);
}

} // namespace

void setNetImageToQLabel(QLabel *label, const QString &url, bool rounded)
{
    // The address comes from the server: only a web address, never one of
    // the client's endpoint names.
    const QUrl parsed(url);
    if (!parsed.isValid() || (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http"))
        || parsed.host().isEmpty()) {
        qWarning().noquote() << "[ZorAuth::setNetImageToQLabel] not a web address:" << ZorLogSanitizer::SafeTextForLog(url);
        return;
    }
    ZorNetwork::GetParams params;
    params.endpoint = url;
    params.timeoutMs = 30000;
    params.checkJsonError = false;
    params.followRedirects = true;
    params.namedBy = QStringLiteral("FetchUserInfo");
    ZorNetworkReply *reply = ZorNetwork::instance()->get(params, label);
    if (!reply)
        return;
    QPointer<QLabel> target(label);
    QObject::connect(reply, &ZorNetworkReply::replyFinished, label, [target, rounded](const QByteArray &data) {
        if (!target)
            return;
        ZorDecodeImageCappedInBackground(data, kMaxAvatarPixels, target, [target, rounded](const QImage &picture,
                                                                                          bool tooLarge) {
            if (tooLarge)
                qWarning() << "[ZorAuth::setNetImageToQLabel] avatar picture too large, not shown";
            showAvatar(target, QPixmap::fromImage(picture), rounded);
        });
    });
    QObject::connect(reply, &ZorNetworkReply::replyError, label, [](const QString &error) {
        qWarning().noquote() << "[ZorAuth::setNetImageToQLabel] download failed:" << ZorLogSanitizer::SafeTextForLog(error);
    });
}

} // namespace ZorAuth

QString ZorAuthException::mLastError;

ZorAuthException::ZorAuthException(ZorAuth::ZorAuthExceptions kind, const QString &message)
    : m_kind(kind)
    , m_message(message)
{
    mLastError = message;
}

ZorAuthException::ZorAuthException(ZorAuth::ZorAuthExceptions kind, QNetworkReply::NetworkError error,
                                   const QString &message)
    : m_kind(kind)
    , m_networkError(error)
    , m_message(message)
{
    mLastError = message;
}

const char *ZorAuthException::what() const noexcept
{
    if (m_what.isNull())
        m_what = m_message.toUtf8();
    return m_what.constData();
}

QString ZorAuthException::PopError()
{
    const QString error = mLastError;
    mLastError = QString();
    return error;
}

QDebug operator<<(QDebug debug, const ZorAuthException &exception)
{
    debug.nospace() << "ZorAuthException: ";
    debug.space();
    switch (exception.kind()) {
    case ZorAuth::callbackUriValidationError: debug << "    callbackUriValidationError"; break;
    case ZorAuth::idTokenValidationError: debug << "    idTokenValidationError"; break;
    case ZorAuth::authenticationError: debug << "    authenticationError"; break;
    case ZorAuth::isLoadingError: debug << "    isLoadingError"; break;
    case ZorAuth::networkError: debug << "    networkError " << exception.networkError(); break;
    case ZorAuth::apiError: debug << "    apiError"; break;
    default: debug << "    unknown error code: " << int(exception.kind()); break;
    }
    debug << " : " << exception.message();
    return debug;
}
