#pragma once

// The login folder's files (sealed login, key file, older login files) are
// read and written as regular files only. Whatever else stands at such a
// path (a FIFO, a device, a folder, a symbolic link) is left alone: it never
// blocks a read, never feeds one, and is never written through.

#include <QByteArray>
#include <QString>

namespace ZorLoginFile {

enum class ReadResult {
    Read,
    Missing,
    NotAFile, // a link, FIFO, device or folder
    TooLarge,
    Failed,
};

// The whole file, when it holds at most maxSize bytes.
ReadResult read(const QString &path, qint64 maxSize, QByteArray &out);

enum class WriteResult {
    Written,
    NotAFile,
    CannotOpen,
    CannotWrite,
    CannotCommit,
};

// Replaces the file by one holding bytes, readable by its owner only: the
// new file is written beside it and renamed over it. The folder must exist.
// errorText receives the system's reason on failure.
WriteResult write(const QString &path, const QByteArray &bytes, QString *errorText);

// Moves a file to a name where nothing stands yet, not even a dangling link;
// false when something does or the move fails.
bool renameNoReplace(const QString &from, const QString &to);

} // namespace ZorLoginFile
