#include "zortraymessage.h"

#include "zornotification.h"

void ShowTrayMessage(const QString &title, const QString &message, TrayMessageType, const QString &buttonText,
    std::function<void()> onButton)
{
    ZorNotificationParams params;
    params.title = title;
    params.message = message;
    params.mainButtonText = buttonText;
    params.onMainButton = std::move(onButton);
    ZorNotificationShow(params);
}
