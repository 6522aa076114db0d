#pragma once

// Folders opened, cleaned and renamed in without following links. A path is
// resolved once, into an open folder; the work is then done with openat,
// unlinkat and renameat inside it, so a link put in place of a name meanwhile
// is met as a link and never entered. Below one of the program's own folders
// (data, configuration, cache) no step of the way may be a link; a folder
// elsewhere (one the user chose) may be one, the names inside it may not.

#include "zorutils_export.h"

#include <QDateTime>
#include <QString>

#include <functional>

// An open folder. Refused (not open) when the folder, or a step on the way
// as above, is a link; isLink() then says so.
class ZORUTILS_EXPORT ZorFolderHandle
{
public:
    // create: missing folders on the way are made.
    explicit ZorFolderHandle(const QString &path, bool create = false);
    ~ZorFolderHandle();
    ZorFolderHandle(const ZorFolderHandle &) = delete;
    ZorFolderHandle &operator=(const ZorFolderHandle &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool isLink() const { return m_link; }
    int fd() const { return m_fd; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_link = false;
};

// What a clean-up is asked about; links are never offered: they go as links.
struct ZorFolderEntry
{
    QString name;
    bool isFolder = false;
    QDateTime modified;
};

// Removes from folder each entry removes() says yes to (a folder as a whole
// tree) and every link, as a link. A folder that is a link (or reached
// through one) is logged once per process and left alone. False when the
// folder could not be opened or something could not be removed.
ZORUTILS_EXPORT bool ZorCleanFolder(const QString &folder, const std::function<bool(const ZorFolderEntry &)> &removes);

// Removes the entry name inside the open folder, a folder with all it holds,
// links as links; folders the owner has shut (mode 000) are opened up first.
// True when nothing is left at name.
ZORUTILS_EXPORT bool ZorRemoveTreeAt(int folderFd, const QByteArray &name);

// Renames from to to, never over an existing entry (a dangling link
// included) and never by copying, also where the file system lacks
// renameat2(RENAME_NOREPLACE) or hard links. False, with errno set
// (EEXIST when the name is taken), otherwise.
ZORUTILS_EXPORT bool ZorRenameWithoutReplacing(const QString &from, const QString &to);

// Logs once per process that a folder of the program's is a link and is left alone.
ZORUTILS_EXPORT void ZorReportLinkedFolder(const QString &path);
