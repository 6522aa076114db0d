#pragma once

// The environment of a built program started by a test or a benchmark: its
// own home, runtime, data, configuration and cache folders under `home`, an
// earlier user's data folder (no first-start tutorial), the platform chosen
// by the display, and the statistics and update addresses on a closed local
// port. The runtime folder holds the instance socket of each display,
// "zorbel-instance-" and the display's name (zorInstanceSocket). The
// program's log (zorProgramLog) says when its delayed start has run its last
// step (zorProgramStartedUp): a test that needs a program past its start
// waits for that line.

#include "zorpastfirstrun.h"
#include "zortesthttpserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment zorProgramEnvironment(const QString &home)
{
    const QDir folder(home);
    folder.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    zorMarkPastFirstRun(folder.filePath(QStringLiteral("data/Zorbel")));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort());
    for (const char *name : {"ZORBEL_STAT_CN_URL", "ZORBEL_STAT_INTL_URL", "ZORBEL_UPDATE_URL"})
        environment.insert(QString::fromLatin1(name), closed);
    return environment;
}

// Where the program started with zorProgramEnvironment(home) on this test's
// display listens for later starts.
inline QString zorInstanceSocket(const QString &home)
{
    QString display = qEnvironmentVariable("DISPLAY");
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    const int dot = display.lastIndexOf(QLatin1Char('.'));
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    return QDir(home).filePath(QStringLiteral("runtime/zorbel-instance-") + display);
}

// The log of the program started with zorProgramEnvironment(home), empty
// while it has none.
inline QString zorProgramLog(const QString &home)
{
    QDirIterator it(home, {QStringLiteral("zorbel.log")}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext())
        return QString();
    QFile log(it.next());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Whether that program's delayed start has run its last step.
inline bool zorProgramStartedUp(const QString &home)
{
    return zorProgramLog(home).contains(QLatin1String("[Zorbel::startup] settings owner slots filled"));
}
