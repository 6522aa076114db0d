#pragma once

// A QSettings on a scratch copy: a file of the program's own, under a name
// never read again, deleted once read.
//
// Qt keeps what a QSettings read of a file, by the file's name, for the next
// QSettings of that name (a cache of 100 units, ten and a quarter of the
// keys for each file: the last ten or so files read). A scratch name is never
// asked for again, so each of those is a dead copy of what the scratch file
// held: with the local store, a whole copy of the store for each of its last
// few writes, and the store grows with what it keeps (the capture's history
// areas, up to a limit the user may raise).
//
// ZorEndScratchSettings(settings) removes the scratch file and reads it
// again as gone, so Qt holds nothing of it once the last QSettings of that
// name ends. Invariant: called after the last read and write of `settings`
// (its status and values are taken first; they read empty afterwards), with
// no other QSettings of that name still wanted.
//
// Callers: the local store (libs/utils zorlocalstorage.cpp: its first read,
// each write's copy with the changes laid over and the check of that copy,
// the check that a file reads whole).

#include "zorutils_export.h"

class QSettings;

ZORUTILS_EXPORT void ZorEndScratchSettings(QSettings &settings);
