#pragma once

// The command a desktop runs for a menu, autostart or URL-handler entry: its
// Exec line as GLib reads it (the key file's string escapes, then the quoting
// rules), with the field codes expanded as for a launch without files.
// Includers link gio-unix-2.0.

#include <QFile>
#include <QString>
#include <QStringList>

// GLib's headers name a member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gdesktopappinfo.h>
#define signals Q_SIGNALS

// The command of `entry`, or an empty list with the reason in `problem`.
inline QStringList zorCommandOfDesktopEntry(const QString &entry, QString *problem)
{
    GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
    if (!info) {
        *problem = QStringLiteral("GLib does not read %1 as a desktop entry").arg(entry);
        return {};
    }
    const QString exec = QString::fromUtf8(g_app_info_get_commandline(G_APP_INFO(info)));
    g_object_unref(info);
    // Field codes, left to right: %% is a percent sign, the others go.
    QString line;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec.at(i) != QLatin1Char('%'))
            line += exec.at(i);
        else if (++i < exec.size() && exec.at(i) == QLatin1Char('%'))
            line += QLatin1Char('%');
    }
    gint count = 0;
    gchar **argv = nullptr;
    GError *error = nullptr;
    if (!g_shell_parse_argv(line.toUtf8().constData(), &count, &argv, &error)) {
        *problem = QString::fromUtf8(error->message);
        g_error_free(error);
        return {};
    }
    QStringList command;
    for (gint i = 0; i < count; ++i)
        command << QString::fromUtf8(argv[i]);
    g_strfreev(argv);
    return command;
}
