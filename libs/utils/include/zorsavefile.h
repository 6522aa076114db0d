#pragma once

// The one place a file that replaces another is written. ZorSaveFile writes
// under a temporary name inside the destination folder and renames it over
// the final name; the folder is opened once, without following links (see
// zornofollow.h), and both names are used only inside it: no name is
// resolved twice, so a link put in place of the file or of a folder on the
// way, at any moment, is never written through. A destination that is a
// link, or one below the program's own data, configuration or cache folder
// reached through a linked folder, is refused with the reason "is a link".
// A commit reports success only when every byte reached the disk and the
// rename was done: a full disk or a file-size limit leaves the old file.

#include "zorutils_export.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

class ZorFolderHandle;

// A file written under a temporary name and put in place by commit(); as
// QSaveFile, without its name-based steps. Dropped unless committed.
class ZORUTILS_EXPORT ZorSaveFile : public QFile
{
public:
    explicit ZorSaveFile(const QString &name);
    ~ZorSaveFile() override;
    ZorSaveFile(const ZorSaveFile &) = delete;
    ZorSaveFile &operator=(const ZorSaveFile &) = delete;

    using QFile::open;
    // WriteOnly (or ReadWrite), never Append. False, with saveError() and
    // failure() set, when the path is a link or the file cannot be made.
    bool open(OpenMode mode) override;
    using QFile::setPermissions;
    // The modes the file will have, set on the open temporary file.
    bool setPermissions(Permissions permissions) override;
    // The writer gives up: the next commit() drops the file and fails.
    void cancelWriting();
    // Flushes, syncs and renames the file over its final name; on any
    // failure the temporary file goes and the old file stays.
    bool commit();

    QFileDevice::FileError saveError() const { return m_saveError; }
    // Why the last open or commit failed, in words for the user.
    QString failure() const { return m_failure; }

private:
    bool fail(QFileDevice::FileError error, const QString &failure);
    void discard();

    std::unique_ptr<ZorFolderHandle> m_folder;
    QByteArray m_finalName;
    QByteArray m_tempName;
    bool m_cancelled = false;
    QFileDevice::FileError m_saveError = QFileDevice::NoError;
    QString m_failure;
};

namespace ZorSaveFileDetail {
// Where a test may step in: after the open's link check, before the commit's, before the rename.
enum class Step { Checked, Written, Renaming };
ZORUTILS_TESTS_EXPORT void setStepHook(std::function<void(Step, const QString &path)> hook);
} // namespace ZorSaveFileDetail

// Commits file. On any failure the temporary file is dropped, the target
// stays as it was and *reason (when given) says why in words for the user;
// the failure is logged here. A file its writer gave up on with
// cancelWriting() is dropped here the same way.
ZORUTILS_EXPORT bool ZorCommitSaveFile(ZorSaveFile &file, QString *reason = nullptr);

// Opens file for writing unless its path is a link or reached through one
// (see ZorPathFreeOfLinks). On failure *reason says why.
ZORUTILS_EXPORT bool ZorOpenSaveFile(ZorSaveFile &file, QString *reason = nullptr);

// Replaces path with bytes through a ZorSaveFile, as above; also false when
// the file cannot be opened.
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
