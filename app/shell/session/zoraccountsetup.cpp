#include "zoraccountsetup.h"

#include "zorfileutils.h"
#include "zornotification.h"
#include "zorservicesettings.h"

namespace {

ZorAuth::AuthConfig accountConfig(const char *originKey, const QString &privacyPath, const QString &termsPath)
{
    const QString origin = ZorServiceSettings::value(QLatin1String(originKey));
    ZorAuth::AuthConfig config;
    config.privacyPolicyUrl = origin + privacyPath;
    config.termsOfServiceUrl = origin + termsPath;
    config.loginDataDir = getAppDataPath(AppDataDir);
    return config;
}

void showAccountNotice(const ZorAuth::SessionNotice &notice)
{
    ZorNotificationParams params;
    params.title = notice.title;
    params.message = notice.message;
    params.duration = notice.durationMs;
    params.mainButtonText = notice.actionText;
    params.onMainButton = notice.action;
    ZorNotificationShow(params);
}

} // namespace

ZorAuth::AuthConfig accountConfigMainland()
{
    ZorAuth::AuthConfig config = accountConfig(ZorServiceSettings::WebOriginCn,
                                               QStringLiteral("/docs/policy/privacy_zh_CN.html"),
                                               QStringLiteral("/docs/policy/tos_zh_CN.html"));
    config.loginMethods = 38;
    config.phoneBindingRequired = true;
    config.loginDataName = QStringLiteral("LoginData");
    return config;
}

ZorAuth::AuthConfig accountConfigInternational()
{
    ZorAuth::AuthConfig config = accountConfig(ZorServiceSettings::WebOriginIntl, QStringLiteral("/privacy-policy/"),
                                               QStringLiteral("/terms-of-service/"));
    config.loginMethods = 26;
    config.phoneBindingRequired = false;
    config.loginDataName = QStringLiteral("LoginDataG");
    return config;
}

void InitAccountLibrary(std::function<void(const QString &page)> openSettingsPage)
{
    ZorAuth::AuthCallback callback;
    callback.showAccountPage = [open = std::move(openSettingsPage)] {
        if (open)
            open(QStringLiteral("Account"));
    };
    callback.showNotice = &showAccountNotice;
    ZorAuth::init(callback, accountConfigMainland(), accountConfigInternational());
}
