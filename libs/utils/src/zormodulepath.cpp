#include "zormodulepath.h"

#include <QCoreApplication>
#include <QDir>

QString zorModulePath(const QString &applicationFolder, const QString &fileName)
{
    return QDir::cleanPath(QDir(applicationFolder).absoluteFilePath(QStringLiteral("../lib/zorbel/modules/") + fileName));
}

QString zorModulePath(const QString &fileName)
{
    return zorModulePath(QCoreApplication::applicationDirPath(), fileName);
}
