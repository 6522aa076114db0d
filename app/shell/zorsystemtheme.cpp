#include "zorsystemtheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

int gSystemTheme = -1;

// The portal answers a variant that holds a variant.
uint unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

int readPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Settings"),
        QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return SystemThemeNeither;
    return systemThemeFromColorScheme(unwrap(reply.arguments().constFirst()));
}

} // namespace

int systemThemeFromColorScheme(uint colorScheme)
{
    switch (colorScheme) {
    case 1:
        return SystemThemeDark;
    case 2:
        return SystemThemeLight;
    default:
        return SystemThemeNeither;
    }
}

int getSystemThemeType(bool)
{
    if (gSystemTheme < 0)
        gSystemTheme = readPortal();
    return gSystemTheme;
}

bool refreshSystemThemeType()
{
    const int before = gSystemTheme;
    gSystemTheme = readPortal();
    return before != gSystemTheme;
}

void setSystemThemeType(int type)
{
    gSystemTheme = type;
}
