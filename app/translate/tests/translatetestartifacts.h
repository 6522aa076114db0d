#pragma once

// Where translation tests write their renders; empty when no folder is set.

#include <QDir>
#include <QString>

inline QString translateTestArtifact(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}
