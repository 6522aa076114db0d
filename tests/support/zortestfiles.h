#pragma once

// Whole-file reads and writes for tests that set up or look at the bytes a
// program keeps. A file that cannot be opened reads as empty; a write is
// true only when every byte went in. Callers wrap writes in QVERIFY.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ZorTestFiles {

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace ZorTestFiles
