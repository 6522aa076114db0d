#pragma once

// What the user is told when the pin store cannot keep pins as they are: an
// unusable file moved aside, another program holding the file (once, until
// pending changes are written again), pins kept closed because a file of
// theirs cannot be read. Each notice is a toast and a log line.

#include <QString>

class QSqlError;

namespace PinStoreNotice {

void fileSetAside();
void fileUnusable();
// A statement refused because another program holds the file is told once,
// until pending changes are written again.
void statementFailed(const QSqlError &error);
void changesWritten();
void pinsKeptClosed(int count);

// SQLite's "busy" and "locked": another connection holds the file.
bool isBusy(const QSqlError &error);

} // namespace PinStoreNotice
