// Linux: the login item is an XDG autostart entry; the entry's Exec line
// marks the launch so that the program can tell it was started at login.

#include "zorappintegration.h"

#include "zorfileutils.h"
#include "zorlogsanitizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

namespace {

const char kFallbackAppId[] = "com.morvenlab.Zorbel";
const char kLoginMarker[] = "ZORBEL_LOGIN_ITEM";

std::function<void()> &dockClickHandler()
{
    static std::function<void()> handler;
    return handler;
}

// One Exec argument, quoted as the desktop entry format asks: inside double
// quotes, the characters " ` $ and \ are escaped, and % is doubled.
QString quoteExecArgument(const QString &argument)
{
    QString quoted;
    for (QChar ch : argument) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (ch == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += ch;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void SetDockClickHandler(std::function<void()> handler) { dockClickHandler() = std::move(handler); }

namespace MacOSUtils {

void setDockClickHandler() { SetDockClickHandler({}); }

// No dock on this platform: the tray icon is always there instead.
void hideDockIcon() {}
void showDockIcon() {}

QString appId()
{
    const QString desktopName = QGuiApplication::desktopFileName();
    return desktopName.isEmpty() ? QString::fromLatin1(kFallbackAppId) : desktopName;
}

QString computerName() { return QSysInfo::machineHostName(); }

bool enableLoginItem(bool enable)
{
    const QString path = loginItemFilePath();
    if (!enable) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            qCritical().noquote() << "Failed to unregister Zorbel: "
                                  << QStringLiteral("cannot remove %1").arg(ZorLogSanitizer::SafePathForLog(path));
            return false;
        }
        return true;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Zorbel\nExec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(loginItemExecLine(QCoreApplication::applicationFilePath()));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writeToFile(path, entry)) {
        qCritical().noquote() << "Failed to register Zorbel: "
                              << QStringLiteral("cannot write %1").arg(ZorLogSanitizer::SafePathForLog(path));
        return false;
    }
    return true;
}

bool handleReopen()
{
    if (dockClickHandler()) {
        const std::function<void()> handler = dockClickHandler();
        QTimer::singleShot(0, qApp, handler);
    }
    return false;
}

} // namespace MacOSUtils

QString loginItemFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + MacOSUtils::appId() + QStringLiteral(".desktop");
}

QString loginItemExecLine(const QString &programPath)
{
    return QStringLiteral("env %1=1 %2").arg(QLatin1String(kLoginMarker), quoteExecArgument(programPath));
}

bool setAutoRunOnStart(bool enable)
{
    qInfo() << "setAutoRunOnStart" << enable;
    return MacOSUtils::enableLoginItem(enable);
}

bool isRunByLogin() { return qEnvironmentVariable(kLoginMarker) == QLatin1String("1"); }

QString GetBundleShortVersionString() { return QCoreApplication::applicationVersion(); }

void RegisterUrlScheme(const QString &, const QString &) {}
