#pragma once

// Modes and groups on file systems that may keep none. vfat and most FUSE
// file systems hold no modes: chmod answers ENOSYS or EOPNOTSUPP there, and
// the kernel's vfat EPERM even to the file's owner. A file or folder on such
// a file system is used without its mode; that is no failure of the save,
// and it is logged once per run. Every road that gives a file or folder of
// the program a mode goes through here:
//   ZorSaveFile (the replaced file's mode, setPermissions: the settings
//   file, history records), the settings folder, the recorder's private
//   folders, the speech cache folder, the clipboard file cache; and
//   ZorPrivateFolder (the clipboard's copied files, the recording export's
//   work folder), as QTemporaryDir gives up where chmod fails.

#include "zorutils_export.h"

#include <QDir>
#include <QString>

#include <sys/types.h>

// True when chmod failing with error on a file of owner means the file
// system holds no modes (rather than that the change was refused).
ZORUTILS_EXPORT bool ZorModesNotHeld(int error, uid_t owner);

// Gives the open fd mode. True when done, or when the file system holds no
// modes (logged once, with path); false with errno set otherwise.
ZORUTILS_EXPORT bool ZorSetModeWhereHeld(int fd, mode_t mode, const QString &path);

// The same for a path, its last step not followed when a link.
ZORUTILS_EXPORT bool ZorSetPathModeWhereHeld(const QString &path, mode_t mode);

// Gives the open fd the group gid, as editors keep the group of a file they
// replace; left as made where the user may not set it or the file system
// holds no groups. True when the file has gid.
ZORUTILS_EXPORT bool ZorKeepGroup(int fd, gid_t gid);

// A new folder under a random name from pattern (ending in "XXXXXX"), made
// owner-only by mkdir itself, with no chmod after, so that a file system
// without modes takes it too. Removed with what it holds when it goes,
// unless setAutoRemove(false).
class ZORUTILS_EXPORT ZorPrivateFolder
{
public:
    explicit ZorPrivateFolder(const QString &pattern);
    ~ZorPrivateFolder();
    ZorPrivateFolder(const ZorPrivateFolder &) = delete;
    ZorPrivateFolder &operator=(const ZorPrivateFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Why the folder could not be made.
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    void setAutoRemove(bool remove) { m_autoRemove = remove; }

private:
    QString m_path;
    QString m_error;
    bool m_autoRemove = true;
};
