#pragma once

// Where image copies put on the clipboard as files live: a folder of the
// user's cache that only the user may enter (0700), each file in a
// sub-folder of its own with a random name, so that no other local user can
// read, predict or plant them. What earlier runs left there goes at start.

#include <QString>

namespace ClipFileCache {

// The private folder, created (or repaired to 0700) when needed; a symbolic
// link in its place is removed first (never followed). Empty with error set
// when it cannot be made private: a file, or a folder of another user, in
// its place.
QString folder(QString *error = nullptr);

// A new path for a file of that name, in a fresh sub-folder of the private
// folder; empty with error set when there is none.
QString newFilePath(const QString &fileName, QString *error = nullptr);

// Removes everything in the private folder this run did not make.
void removeOld();

} // namespace ClipFileCache
