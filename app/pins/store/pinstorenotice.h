#pragma once

// What the user is told when the pin store cannot keep pins as they are: an
// unusable file moved aside, another program holding the file, the Data
// folder read-only or the disk full (each kind once, until the waiting
// changes are written), the changes a quit could not write, pins kept closed
// because a file of theirs cannot be read. Each notice is a toast and a log
// line.

#include "pinstorewriter.h"

#include <QString>
#include <QStringList>

class QSqlError;

namespace PinStoreNotice {

void fileSetAside();
void fileUnusable();
// The store could not be opened or read: this run keeps pins in memory.
void fileNotRead();
// A statement refused because another program holds the file is told once,
// until pending changes are written again.
void statementFailed(const QSqlError &error);
// A write the writer could not carry out, by why; `cause` is the system's
// own words, told where the kind says nothing more.
void writeRefused(PinStoreWriter::Outcome outcome, const QString &cause = QString());
// Every waiting change is written: each kind may be told again.
void changesWritten();
// The quit left `count` changes unwritten, kept for the next start or lost
// (the pins named).
void changesLeftAtQuit(int count, bool kept, const QStringList &lost = {});
// The start after a quit that could keep them nowhere: the pins lost, named.
void pinsLostAtLastQuit(const QStringList &names);
// Pins whose rows a restore dropped because a file of theirs is gone, named.
void pinsLostAtRestore(const QStringList &names);
// Pins whose files could not be read at a restore: their rows stay as they
// are, shown again at the next start.
void pinsLeftUnread(int count, const QString &cause);
void pinsKeptClosed(int count);

// SQLite's "busy" and "locked": another connection holds the file.
bool isBusy(const QSqlError &error);

// What a refusal says of the store file.
enum class Refusal {
    None,            // no refusal
    Damaged,         // read, and found not a store or one it cannot fill
    WritesRefused,   // read; its writes are refused (a lock, a full or read-only disk)
    NotRead,         // the open or a read failed: nothing is known of its content
};
Refusal refusalOf(const QSqlError &error);

} // namespace PinStoreNotice
