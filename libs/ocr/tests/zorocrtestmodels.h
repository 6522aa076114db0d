#pragma once

// Puts a test model into the engine's model-file form (first 16 KiB
// scrambled with the engine's key) so the stages read it as they read ours.

#include "zorocrmodelkey_p.h"
#include "zorocrmodels.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace ZorOcrTestModels {

inline QString fixture(const QString &name)
{
    return QStringLiteral(ZORBEL_TEST_DATA_DIR "/") + name;
}

inline QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The packed copy's path inside `folder`; empty when it could not be written.
inline QString packedModel(const QDir &folder, const QString &name)
{
    QByteArray bytes = fixtureBytes(name);
    ZorOcr::encryptBytes(bytes, ZorOcr::modelFileKey(), ZorOcr::kModelScrambledBytes);
    QFile out(folder.filePath(name + QStringLiteral(".bin")));
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return out.fileName();
}

} // namespace ZorOcrTestModels
