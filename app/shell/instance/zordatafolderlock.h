#pragma once

// One running program per data folder. The settings file, the pin store and
// the login files of a data folder belong to one process at a time; two
// starts whose runtime folders differ (a user unit and a terminal) cannot
// reach each other's single-instance socket, but they meet at this lock
// file in the data folder. A lock left by a process that is gone is taken
// over: its pid is checked, never the file's age. A lock that could not be
// made at all (a full or read-only disk) is told as that, never as another
// program holding it.

#include <QLockFile>
#include <QString>

class ZorDataFolderLock
{
public:
    // A restarted program starts while the old one still saves its pins and
    // settings: this long is waited for it to end.
    static constexpr int kEndingProgramWaitMs = 10000;

    explicit ZorDataFolderLock(const QString &folder);

    // Takes the lock, waiting up to waitMs for the holder to end.
    bool tryLock(int waitMs);
    // The pid of the process that holds the lock, or 0 when unknown.
    qint64 holderPid() const;
    // After a failed tryLock: why the lock file could not be made ("the disk
    // is full", "the disk is read-only", ...), empty when another process
    // holds it.
    QString problem() const;
    QString folder() const;
    // The display the holder runs on (its DISPLAY, read from the kernel's
    // copy of its environment), empty when unknown.
    QString holderDisplay() const;

private:
    QString m_folder;
    QLockFile m_lock;
};
