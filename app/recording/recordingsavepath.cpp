#include "recordingsavepath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString RecordingSavePath(const QString &proposed)
{
    const QFileInfo file(proposed);
    if (file.isAbsolute() && file.dir().exists())
        return proposed;
    const QString name = file.fileName();
    for (const QStandardPaths::StandardLocation location : {QStandardPaths::DesktopLocation, QStandardPaths::MoviesLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
            return QDir(folder).filePath(name);
    }
    return QDir(QDir::homePath()).filePath(name);
}
