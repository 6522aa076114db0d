#include "zorpermissions.h"

#include "zorxcbgrabber_x11.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

constexpr int kBusTimeoutMs = 2000;
const char *const kBusService = "org.a11y.Bus";
const char *const kBusPath = "/org/a11y/bus";

// One round trip to the bus service: a QDBusInterface would first ask the
// service to describe itself, on every capture.
QDBusMessage callBus(const char *interface, const char *method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(kBusService), QLatin1String(kBusPath),
                                                          QLatin1String(interface), QLatin1String(method));
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kBusTimeoutMs);
}

QVariant statusProperty(const char *name)
{
    const QDBusReply<QDBusVariant> reply =
        callBus("org.freedesktop.DBus.Properties", "Get", {QStringLiteral("org.a11y.Status"), QLatin1String(name)});
    return reply.isValid() ? reply.value().variant() : QVariant();
}

} // namespace

bool zorScreenGrabWorks()
{
    ZorXcbScreenGrabber grabber(ZorXcbScreenGrabber::Method::GetImage);
    return !grabber.grab(QRect(0, 0, 1, 1)).isNull();
}

bool zorAccessibilityBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return true;
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    const QDBusReply<QString> address = callBus(kBusService, "GetAddress", {});
    return address.isValid() && !address.value().isEmpty();
}

bool zorAccessibilityEnabled()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    return statusProperty("IsEnabled").toBool() || statusProperty("ScreenReaderEnabled").toBool();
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
