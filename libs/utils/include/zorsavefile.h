#pragma once

// The one place a QSaveFile is committed. QSaveFile::commit() alone reports
// success for a file whose buffered tail never reached the disk (a full
// disk, a file-size limit): the short temporary file then replaces the good
// one. Every writer commits here instead.
//
// QSaveFile also follows a link at its path on purpose: it writes beside the
// link's target and renames over it, so whatever a link points at would be
// replaced. Nothing here writes through a link: a destination that is a link,
// or one below the program's own data, configuration or cache folder reached
// through a linked folder, is refused with the reason "is a link".

#include "zorutils_export.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;
class QSaveFile;

// Flushes the file, checks its error state and commits. On any failure the
// temporary file is dropped, the target stays as it was and *reason (when
// given) says why in words for the user; the failure is logged here. A file
// its writer gave up on with cancelWriting() is dropped here the same way.
ZORUTILS_EXPORT bool ZorCommitSaveFile(QSaveFile &file, QString *reason = nullptr);

// Opens file for writing, as QSaveFile::open(WriteOnly) does, unless its path
// is a link or reached through one (see ZorPathFreeOfLinks): QSaveFile would
// make its temporary file beside the link's target. On failure *reason says
// why.
ZORUTILS_EXPORT bool ZorOpenSaveFile(QSaveFile &file, QString *reason = nullptr);

// Replaces path with bytes through a QSaveFile, as above; also false when the
// file cannot be opened.
ZORUTILS_EXPORT bool ZorWriteFileAtomically(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

// True when path is no link itself and, below one of the program's own
// folders, no folder on the way to it is a link either: then the program may
// write it, or read it as its own file. Otherwise false, logged, and *reason
// says "is a link". Folders the user chose (outside the program's own) may be
// links; only the file may not.
ZORUTILS_EXPORT bool ZorPathFreeOfLinks(const QString &path, QString *reason = nullptr);

// Opens path for a plain (not replacing) write, such as an append, refusing
// links as above; the last step is opened with O_NOFOLLOW, so a link put in
// its place meanwhile is refused too. mode holds WriteOnly or ReadWrite.
ZORUTILS_EXPORT bool ZorOpenWithoutFollowingLinks(QFile &file, QIODevice::OpenMode mode, QString *reason = nullptr);
