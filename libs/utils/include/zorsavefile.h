#pragma once

// The one place a QSaveFile is committed. QSaveFile::commit() alone reports
// success for a file whose buffered tail never reached the disk (a full
// disk, a file-size limit): the short temporary file then replaces the good
// one. Every writer commits here instead.

#include "zorutils_export.h"

#include <QByteArray>
#include <QString>

class QSaveFile;

// Flushes the file, checks its error state and commits. On any failure the
// temporary file is dropped, the target stays as it was and *reason (when
// given) says why in words for the user; the failure is logged here. A file
// its writer gave up on with cancelWriting() is dropped here the same way.
ZORUTILS_EXPORT bool ZorCommitSaveFile(QSaveFile &file, QString *reason = nullptr);

// Replaces path with bytes through a QSaveFile, as above; also false when the
// file cannot be opened.
ZORUTILS_EXPORT bool ZorWriteFileAtomically(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
