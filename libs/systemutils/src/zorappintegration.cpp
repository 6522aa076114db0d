// Linux: the login item is an XDG autostart entry; the entry's Exec line
// marks the launch so that the program can tell it was started at login.

#include "zorappintegration.h"

#include "zorfileutils.h"
#include "zorlogsanitizer.h"

#include <glib.h>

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
// quotes, the characters " ` $ and \ are escaped, and % is doubled. The
// value is then escaped as any string value is: backslashes double once
// more, and a line break is written as \n.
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
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A plain string value of a desktop entry (TryExec): backslashes double and
// line breaks and tabs are written as escapes.
QString desktopStringValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    escaped.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return escaped;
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
    const QString entry = loginItemEntryText(QCoreApplication::applicationFilePath());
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

QString loginItemEntryText(const QString &programPath)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Zorbel\nExec=%1\nTryExec=%2\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(loginItemExecLine(programPath), desktopStringValue(programPath));
}

QString urlSchemeEntryText(const QString &scheme, const QString &handler, const QString &programPath)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %u\nTryExec=%3\n"
                          "MimeType=x-scheme-handler/%4;\nNoDisplay=true\nTerminal=false\n")
        .arg(handler, quoteExecArgument(programPath), desktopStringValue(programPath), scheme);
}

bool setAutoRunOnStart(bool enable)
{
    qInfo() << "setAutoRunOnStart" << enable;
    return MacOSUtils::enableLoginItem(enable);
}

bool isRunByLogin() { return qEnvironmentVariable(kLoginMarker) == QLatin1String("1"); }

QString GetBundleShortVersionString() { return QCoreApplication::applicationVersion(); }

QString urlSchemeEntryFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/applications/zorbel.desktop");
}

QString mimeAppsListFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

namespace {

// Sets `key=value` in `group` of a desktop-style list through GLib's key-file
// reader, the one the desktop's own tools use: comments, other groups and
// other programs' keys stay, and a group the file holds twice comes out once.
// Returns a null string when the list cannot be read as a key file.
QString withDefaultHandler(const QString &list, const QString &group, const QString &key, const QString &value)
{
    GKeyFile *file = g_key_file_new();
    const QByteArray bytes = list.toUtf8();
    GError *error = nullptr;
    if (!bytes.isEmpty()
        && !g_key_file_load_from_data(file, bytes.constData(), static_cast<gsize>(bytes.size()),
                                      GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
                                      &error)) {
        g_error_free(error);
        g_key_file_free(file);
        return QString();
    }
    g_key_file_set_value(file, group.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    gsize length = 0;
    gchar *data = g_key_file_to_data(file, &length, nullptr);
    const QStringList written = QString::fromUtf8(data, static_cast<int>(length)).split(QLatin1Char('\n'));
    g_free(data);
    g_key_file_free(file);
    // GLib keeps blank lines as comments and adds its own between groups:
    // one blank line before each group header, none elsewhere.
    QStringList lines;
    for (const QString &line : written) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && !lines.isEmpty() && !lines.last().startsWith(QLatin1Char('#')))
            lines.append(QString());
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool writeCreatingFolder(const QString &path, const QString &text)
{
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && writeToFile(path, text))
        return true;
    qCritical().noquote() << "[RegisterUrlScheme] Failed to write " + ZorLogSanitizer::SafePathForLog(path);
    return false;
}

} // namespace

bool RegisterUrlScheme(const QString &scheme, const QString &handler)
{
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme;
    const QString entry = urlSchemeEntryText(scheme, handler, QCoreApplication::applicationFilePath());
    if (!writeCreatingFolder(urlSchemeEntryFilePath(), entry))
        return false;

    QString list;
    QFile existing(mimeAppsListFilePath());
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            qCritical().noquote() << "[RegisterUrlScheme] Failed to read "
                                         + ZorLogSanitizer::SafePathForLog(existing.fileName());
            return false;
        }
        list = QString::fromUtf8(existing.readAll());
    }
    const QString updated = withDefaultHandler(list, QStringLiteral("Default Applications"), mimeType,
                                               QFileInfo(urlSchemeEntryFilePath()).fileName());
    if (updated.isNull()) {
        // Not a key file: leave the user's file as it is rather than guess.
        qWarning().noquote() << "[RegisterUrlScheme] Cannot read "
                                    + ZorLogSanitizer::SafePathForLog(mimeAppsListFilePath()) + " as a key file";
        return false;
    }
    return updated == list || writeCreatingFolder(mimeAppsListFilePath(), updated);
}
