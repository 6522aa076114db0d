#pragma once

// The program as `cmake --install` and its Debian package put it in place,
// for the tests of the install: an install into a folder of the test's own,
// the package built from this build tree, and the file lists of both.

#include "zortesttime.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ZorInstalledTree {

inline const QString kAppId = QStringLiteral("com.morvenlab.Zorbel");

struct Run
{
    int exitCode = -1;
    QString output; // standard output and error together
};

inline Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(zorTestCeiling(240000))) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("%1 did not end").arg(program)};
    }
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll())};
}

// `cmake --install` of this build into `prefix`, staged under `destDir`
// when one is given (as a package build stages it).
inline Run install(const QString &prefix, const QString &destDir = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!destDir.isEmpty())
        environment.insert(QStringLiteral("DESTDIR"), destDir);
    return run(QStringLiteral(ZORBEL_CMAKE), {QStringLiteral("--install"), QStringLiteral(ZORBEL_BUILD_DIR),
                                             QStringLiteral("--prefix"), prefix},
               environment);
}

// The Debian package of this build, made in `folder`; its path, or an
// empty string with the reason in `problem`.
inline QString buildPackage(const QString &folder, QString *problem)
{
    const Run made = run(QStringLiteral(ZORBEL_CPACK),
                         {QStringLiteral("--config"), QStringLiteral(ZORBEL_BUILD_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-B"), folder});
    const QStringList debs = QDir(folder).entryList({QStringLiteral("*.deb")}, QDir::Files);
    if (made.exitCode != 0 || debs.size() != 1) {
        *problem = made.output.right(3000);
        return QString();
    }
    return QDir(folder).filePath(debs.first());
}

// Every file and link below `root`, as absolute paths below `underRoot`
// ("/usr/bin/Zorbel" for a tree staged at root/usr/bin/Zorbel).
inline QSet<QString> filesBelow(const QString &root, const QString &underRoot = QStringLiteral("/"))
{
    QSet<QString> files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir::cleanPath(underRoot + QLatin1Char('/') + QDir(root).relativeFilePath(path)));
    }
    return files;
}

// The files and links a package holds (folders left out), as absolute paths.
inline QSet<QString> filesOfPackage(const QString &deb)
{
    QSet<QString> files;
    const Run listed = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
    for (const QString &line : listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('d')))
            continue;
        // "-rw-r--r-- root/root 1234 2026-12-31 10:00 ./usr/bin/Zorbel" and,
        // for a link, "… ./usr/lib/libX.so -> libX.so.0".
        QString path = line.section(QStringLiteral(" ./"), 1);
        path = path.section(QStringLiteral(" -> "), 0, 0);
        files.insert(QLatin1Char('/') + path);
    }
    return files;
}

// The value of `key` in a desktop entry's main group.
inline QString desktopEntryValue(const QString &entry, const QString &key)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

} // namespace ZorInstalledTree
