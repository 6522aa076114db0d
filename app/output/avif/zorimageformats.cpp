#include "zorimageformats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

QString ZorImageFormats::PluginFolder()
{
    const QDir app(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {app.filePath(QStringLiteral("zorplugins")),
                                     app.filePath(QStringLiteral("../lib/zorbel/plugins"))}) {
        if (QFileInfo(candidate + QStringLiteral("/imageformats")).isDir())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

bool ZorImageFormats::Initialize(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder + QStringLiteral("/imageformats")).isDir())
        return false;
    // Prepended: Qt's loader keeps the first plug-in it meets for a format.
    QCoreApplication::addLibraryPath(folder);
    return true;
}

bool ZorImageFormats::IsAvifSupported()
{
    return QImageWriter::supportedImageFormats().contains("avif");
}
