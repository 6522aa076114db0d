#pragma once

// The runtime's optimised form of a model, saved once in a folder of the
// user's cache, so that a later process makes its session from it with no
// optimisation pass (about a third of making a session of the recognition
// model) instead of optimising the shipped model again.
//
// Invariant: a saved form is handed out only when its file names the same
// model (a checksum and the size of the model's bytes as the runtime gets
// them), the same runtime version, the same processor (the optimised graph
// uses the processor's block layouts) and the same settings, and the
// checksum of its payload holds. Anything else (no file, a short, foreign
// or damaged one, a form the runtime then refuses) is never used: the
// caller makes the session from the shipped model, and saves its form again.
// A file that is there but cannot be read (no permission, a folder in its
// place) is neither used nor replaced: its form is not saved over it.
// The folder holds one file per model (a new runtime or processor replaces
// it); its files are replaced whole (a temporary file renamed over), never
// written in place. A folder that is a symbolic link is not used at all:
// nothing is read or written through it.
// The payload is scrambled as the shipped file was, so the saved form is no
// plainer than the model it came from.
//
// Callers: ZorModelRunnerPrivate::createSession (the only one), with the
// folder the program sets through ZorModelRunner::setSavedFormFolder.

#include "zormodelrunner_export.h"

#include <QByteArray>
#include <QString>

// How the sessions of this process were made, for tests: counts only.
struct ZorModelSessionCounts
{
    int optimised = 0;          // from the shipped model, with the runtime's optimisation passes
    int fromSavedForm = 0;      // from a saved optimised form, with none
    int savedFormsWritten = 0;
    int savedFormsRejected = 0; // found but not used: foreign, damaged, or refused by the runtime
};
ZORMODELRUNNER_TESTS_EXPORT ZorModelSessionCounts zorModelSessionCounts();

namespace ZorModelSavedForm {

// What a saved form must match: the model's bytes, the runtime, the
// processor and the settings the caller names (its optimisation options).
QByteArray keyFor(const QByteArray &modelBytes, const QByteArray &settings);

// The file of that key in the folder. The file: "ZORSMF01", the key's
// length (4 bytes, little-endian) and the key, the payload's length and
// checksum (8 bytes each), the payload.
ZORMODELRUNNER_TESTS_EXPORT QString filePath(const QString &folder, const QByteArray &key);

// Whether forms are read from and saved in the folder: not through a symbolic link.
bool usableFolder(const QString &folder);

// What load() found.
enum class Found { Nothing, Form, Unusable, Unreadable };

// The saved form's model bytes (descrambled), or empty when the file is
// missing (Nothing), cannot be read (Unreadable) or does not hold a whole,
// matching form (Unusable); a file much larger than `largestModel` bytes
// (the shipped model's size) is not read.
QByteArray load(const QString &folder, const QByteArray &key, const QByteArray &scrambleKey, qint64 largestModel,
                Found &found);

// Saves the runtime's optimised model, read from `optimisedFile` (which
// goes), under the key. False when the folder cannot take it.
ZORMODELRUNNER_TESTS_EXPORT bool save(const QString &folder, const QByteArray &key, const QString &optimisedFile, const QByteArray &scrambleKey);

// Removes the key's file: one the runtime refused.
void discard(const QString &folder, const QByteArray &key);

// A fresh name in the folder for the runtime to write its optimised model to.
QString scratchPath(const QString &folder);

} // namespace ZorModelSavedForm
