#pragma once

// The one place a file that replaces another is written. ZorSaveFile writes
// an unnamed file (O_TMPFILE) in the destination folder, or where the file
// system has none a hidden temporary one held locked while written, names
// it when whole and renames it over the final name; the folder is opened
// once, without following links (see zornofollow.h), and every name is used
// only inside it. Temporaries a killed save left there go at the next save
// into that folder.
//
// What every save holds, on every file system (ext4, tmpfs, NFS, CIFS, FUSE,
// vfat):
// - The target is replaced whole or not at all: until commit() returns true
//   the old file stays as it was, and a failed save leaves no temporary.
// - A commit reports success only when every byte and the rename reached the
//   disk (the file and the folder synced): a full disk or a file-size limit
//   leaves the old file.
// - A save's temporary is its own from its making to its rename: it is locked
//   before another save can see it unlocked (locked while still unnamed, or
//   made anew when another save's clean-up took it before its lock), and a
//   clean-up removes only temporaries nobody holds. Saves side by side in one
//   folder, from threads or processes, never remove each other's.
// - The new file has the replaced file's mode from its making on, and its
//   group where the user may give it (as editors keep it). A file system
//   without modes gets the file without them (see zorfilemodes.h): that is
//   never a failed save.
// - A failure's words name the cause the system gave (a full disk, a refusal,
//   a file in use, or the system's own words), never one it did not give.
//
// Below the program's own data, configuration or cache folder no link is
// followed: a destination that is one, or reached through a linked folder,
// is refused with the reason "is a link". In a folder the user chose, a link
// the user made at the destination is followed and its target written in
// its own folder, as any editor does; the link stays.
//
// Callers: the settings file (libs/configuration), the local store, PNG and
// JSON writers (libs/utils), the pin store, its recovery and pin pictures
// (app/pins), the image saves, quick and automatic saves and clipboard files
// (app/output), history records (app/presets), recordings and their recovery
// (app/recording, libs/movie, libs/avcodec), long screenshots
// (app/longshot), annotation files (app/annotation), table workbooks
// (app/tablerec), speech audio (app/translate/speech), formula documents
// (libs/formularec), downloads (libs/download), the legacy secure store
// (libs/auth), the log export and the settings export
// (app/settingspages), the background writer (app/shell/core), the OCR tools.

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

    // The path given, also while the file is open (QFile forgets it when it
    // opens a descriptor).
    QString fileName() const override;

    using QFile::open;
    // WriteOnly (or ReadWrite), never Append. False, with saveError() and
    // failure() set, when the path is a link or the file cannot be made.
    bool open(OpenMode mode) override;
    using QFile::setPermissions;
    // The modes the file will have, set on the open temporary file. True
    // also where the file system holds no modes (see zorfilemodes.h).
    bool setPermissions(Permissions permissions) override;
    // The writer gives up: the next commit() drops the file and fails.
    void cancelWriting();
    // Checked right before the rename: false drops the file and fails the
    // commit with overtaken() set (the file changed since its writer read it).
    void setRenameCondition(std::function<bool()> stillSo);
    // Flushes, syncs and renames the file over its final name; on any
    // failure the temporary file goes and the old file stays.
    bool commit();
    bool overtaken() const { return m_overtaken; }

    QFileDevice::FileError saveError() const { return m_saveError; }
    // Why the last open or commit failed, in words for the user.
    QString failure() const { return m_failure; }

private:
    bool fail(QFileDevice::FileError error, const QString &failure);
    // Fails with the kind and words errno gives the failed step.
    bool failSystem(QFileDevice::FileError step);
    void discard();
    // Gives the unnamed file its temporary name.
    bool nameTemporary();

    std::unique_ptr<ZorFolderHandle> m_folder;
    QString m_name;              // as given
    QString m_target;            // the file written: the path, or its user's link's target
    QByteArray m_finalName;      // in m_folder
    QByteArray m_tempName;       // in m_folder; empty while unnamed
    std::function<bool()> m_renameCondition;
    bool m_unnamed = false;
    bool m_overtaken = false;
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
