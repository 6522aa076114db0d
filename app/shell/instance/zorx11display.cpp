#include "zorx11display.h"

#include "zorsingleinstance.h"

#include <xcb/xcb.h>

namespace {

bool onX11(const QStringList &arguments)
{
    const int option = arguments.indexOf(QStringLiteral("-platform"));
    const QString platform =
        option >= 0 ? arguments.value(option + 1) : qEnvironmentVariable("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith(QLatin1String("xcb"));
}

QString displayOf(const QStringList &arguments)
{
    const int option = arguments.indexOf(QStringLiteral("-display"));
    return option >= 0 ? arguments.value(option + 1) : qEnvironmentVariable("DISPLAY");
}

} // namespace

namespace ZorX11Display {

QString nameProblem(const QStringList &arguments)
{
    if (!onX11(arguments))
        return QString();
    const QString display = displayOf(arguments);
    if (display.isEmpty())
        return QStringLiteral("no X display: DISPLAY is not set");
    if (ZorSingleInstance::normalizedDisplay(display).isEmpty())
        return QStringLiteral("DISPLAY \"%1\" is not a display name (such as \":0\" or \"host:0.0\")").arg(display);
    return QString();
}

QString connectProblem(const QStringList &arguments)
{
    if (!onX11(arguments))
        return QString();
    const QString display = displayOf(arguments);
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed ? QStringLiteral("cannot connect to the X display %1").arg(display) : QString();
}

} // namespace ZorX11Display
