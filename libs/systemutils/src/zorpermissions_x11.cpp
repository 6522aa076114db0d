#include "zorpermissions.h"

#include "zorxcbgrabber_x11.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

constexpr int kBusTimeoutMs = 2000;
const char *const kBusService = "org.a11y.Bus";
const char *const kBusPath = "/org/a11y/bus";

QVariant statusProperty(const char *name)
{
    QDBusInterface properties(kBusService, kBusPath, "org.freedesktop.DBus.Properties", QDBusConnection::sessionBus());
    properties.setTimeout(kBusTimeoutMs);
    const QDBusReply<QDBusVariant> reply = properties.call("Get", "org.a11y.Status", name);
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
    QDBusInterface bus(kBusService, kBusPath, kBusService, QDBusConnection::sessionBus());
    bus.setTimeout(kBusTimeoutMs);
    const QDBusReply<QString> address = bus.call("GetAddress");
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
    QDBusInterface properties(kBusService, kBusPath, "org.freedesktop.DBus.Properties", QDBusConnection::sessionBus());
    properties.setTimeout(kBusTimeoutMs);
    const QDBusMessage reply =
        properties.call("Set", "org.a11y.Status", "IsEnabled", QVariant::fromValue(QDBusVariant(enabled)));
    return reply.type() == QDBusMessage::ReplyMessage;
}
