#pragma once

// Why a write of the pin store failed, in the terms the user is told: the
// file held by another program, the folder read-only, the disk full, or
// something else. SQLite's own answer is taken where it says so; otherwise
// the folder is looked at.

#include "pinstorewriter.h"

class QSqlError;

namespace PinStoreFailure {

PinStoreWriter::Outcome ofSqlError(const QSqlError &error, const QString &folder);
// A file of `bytes` that could not be written into `folder`.
PinStoreWriter::Outcome ofFileWrite(const QString &folder, qint64 bytes);
// For the log.
const char *name(PinStoreWriter::Outcome outcome);

} // namespace PinStoreFailure
