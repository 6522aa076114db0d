#include "zorpermissions.h"

#include "zorxcbgrabber_x11.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>

#include <atomic>
#include <functional>

namespace {

constexpr int kBusTimeoutMs = 2000;
const char *const kBusService = "org.a11y.Bus";
const char *const kBusPath = "/org/a11y/bus";

std::atomic<int> g_remembered{int(ZorAccessibilityStatus::Unknown)};
std::atomic<quint64> g_waitedCalls{0};

void remember(ZorAccessibilityStatus status)
{
    g_remembered = int(status);
}

QDBusMessage busMessage(const char *interface, const char *method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(kBusService), QLatin1String(kBusPath),
                                                          QLatin1String(interface), QLatin1String(method));
    message.setArguments(arguments);
    return message;
}

// One round trip to the bus service: a QDBusInterface would first ask the
// service to describe itself, on every capture.
QDBusMessage callBus(const char *interface, const char *method, const QVariantList &arguments)
{
    ++g_waitedCalls;
    return QDBusConnection::sessionBus().call(busMessage(interface, method, arguments), QDBus::Block, kBusTimeoutMs);
}

QVariantList statusArguments(const char *name)
{
    return {QStringLiteral("org.a11y.Status"), QLatin1String(name)};
}

QVariant statusProperty(const char *name)
{
    const QDBusReply<QDBusVariant> reply = callBus("org.freedesktop.DBus.Properties", "Get", statusArguments(name));
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// Calls the bus without waiting; `done` gets the reply on this thread's
// event loop.
void askBus(const char *interface, const char *method, const QVariantList &arguments,
            std::function<void(const QDBusMessage &)> done)
{
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(busMessage(interface, method, arguments), kBusTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher *call) {
                         call->deleteLater();
                         done(call->reply());
                     });
}

bool trueProperty(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

std::atomic<bool> g_refreshing{false};

// The two status properties, one after the other, as zorAccessibilityEnabled
// reads them.
void askEnabled()
{
    askBus("org.freedesktop.DBus.Properties", "Get", statusArguments("IsEnabled"), [](const QDBusMessage &isEnabled) {
        if (trueProperty(isEnabled)) {
            remember(ZorAccessibilityStatus::Enabled);
            g_refreshing = false;
            return;
        }
        askBus("org.freedesktop.DBus.Properties", "Get", statusArguments("ScreenReaderEnabled"),
               [](const QDBusMessage &screenReader) {
                   remember(trueProperty(screenReader) ? ZorAccessibilityStatus::Enabled
                                                       : ZorAccessibilityStatus::Disabled);
                   g_refreshing = false;
               });
    });
}

} // namespace

ZorAccessibilityStatus zorRememberedAccessibilityStatus()
{
    return ZorAccessibilityStatus(g_remembered.load());
}

void zorRefreshAccessibilityStatus()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        remember(ZorAccessibilityStatus::NoBus);
        return;
    }
    if (g_refreshing.exchange(true))
        return;
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS")) {
        askEnabled();
        return;
    }
    // The first call to the service starts it (at-spi-bus-launcher).
    askBus(kBusService, "GetAddress", {}, [](const QDBusMessage &address) {
        const bool bus = address.type() == QDBusMessage::ReplyMessage && !address.arguments().isEmpty()
                         && !address.arguments().first().toString().isEmpty();
        if (!bus) {
            remember(ZorAccessibilityStatus::NoBus);
            g_refreshing = false;
            return;
        }
        askEnabled();
    });
}

void zorSetRememberedAccessibilityStatusForTesting(ZorAccessibilityStatus status)
{
    remember(status);
}

quint64 zorAccessibilityCallsWaitedForForTesting()
{
    return g_waitedCalls;
}

bool zorScreenGrabWorks()
{
    ZorXcbScreenGrabber grabber(ZorXcbScreenGrabber::Method::GetImage);
    return !grabber.grab(QRect(0, 0, 1, 1)).isNull();
}

bool zorAccessibilityBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return true;
    const ZorAccessibilityStatus remembered = zorRememberedAccessibilityStatus();
    if (remembered == ZorAccessibilityStatus::Enabled)
        return true;
    if (remembered == ZorAccessibilityStatus::NoBus)
        return false;
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    const QDBusReply<QString> address = callBus(kBusService, "GetAddress", {});
    const bool available = address.isValid() && !address.value().isEmpty();
    if (!available)
        remember(ZorAccessibilityStatus::NoBus);
    return available;
}

bool zorAccessibilityEnabled()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    const bool enabled = statusProperty("IsEnabled").toBool() || statusProperty("ScreenReaderEnabled").toBool();
    remember(enabled ? ZorAccessibilityStatus::Enabled : ZorAccessibilityStatus::Disabled);
    return enabled;
}

bool zorSetAccessibilityEnabled(bool enabled)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    const QDBusMessage reply =
        callBus("org.freedesktop.DBus.Properties", "Set",
                {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(enabled))});
    return reply.type() == QDBusMessage::ReplyMessage;
}
