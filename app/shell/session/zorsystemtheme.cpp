#include "zorsystemtheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <memory>

namespace {

int gSystemTheme = -1;
constexpr int kPortalTimeoutMs = 500;

// The portal answers a variant that holds a variant.
uint unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

QDBusMessage portalRead()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Settings"),
        QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    return call;
}

int themeFromReply(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return SystemThemeNeither;
    return systemThemeFromColorScheme(unwrap(reply.arguments().constFirst()));
}

int readPortal()
{
    return themeFromReply(QDBusConnection::sessionBus().call(portalRead(), QDBus::Block, kPortalTimeoutMs));
}

// The read sent without waiting, until its answer is taken; whoever takes
// it first (a reader that waits, or the answer's arrival) tells the asker
// when the appearance was taken as neither meanwhile and is not.
struct PendingRead
{
    explicit PendingRead(const QDBusPendingCall &sent) : call(sent) {}
    QDBusPendingCall call;
    QPointer<QObject> context;
    std::function<void()> lateAnswer;
    bool assumed = false;
};
std::unique_ptr<PendingRead> gPendingRead;

void takePendingAnswer()
{
    const std::unique_ptr<PendingRead> read = std::move(gPendingRead);
    read->call.waitForFinished();
    gSystemTheme = themeFromReply(read->call.reply());
    if (read->assumed && gSystemTheme != SystemThemeNeither && read->context && read->lateAnswer)
        QMetaObject::invokeMethod(read->context, read->lateAnswer, Qt::QueuedConnection);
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
    if (gPendingRead)
        takePendingAnswer();
    if (gSystemTheme < 0)
        gSystemTheme = readPortal();
    return gSystemTheme;
}

void askSystemThemeType(QObject *context, std::function<void()> lateAnswer)
{
    if (gSystemTheme >= 0 || gPendingRead || !QDBusConnection::sessionBus().isConnected())
        return;
    gPendingRead = std::make_unique<PendingRead>(QDBusConnection::sessionBus().asyncCall(portalRead(), kPortalTimeoutMs));
    gPendingRead->context = context;
    gPendingRead->lateAnswer = std::move(lateAnswer);
    PendingRead *read = gPendingRead.get();
    auto *watcher = new QDBusPendingCallWatcher(read->call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, read] {
        watcher->deleteLater();
        if (gPendingRead.get() == read)
            takePendingAnswer();
    });
}

int knownSystemThemeType()
{
    if (gPendingRead && gPendingRead->call.isFinished())
        takePendingAnswer();
    if (gPendingRead) {
        gPendingRead->assumed = true;
        return SystemThemeNeither;
    }
    return getSystemThemeType(false);
}

bool refreshSystemThemeType()
{
    gPendingRead.reset();
    const int before = gSystemTheme;
    gSystemTheme = readPortal();
    return before != gSystemTheme;
}

void setSystemThemeType(int type)
{
    gPendingRead.reset();
    gSystemTheme = type;
}
