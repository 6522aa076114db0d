#pragma once

// The files the automatic save wrote, remembered so its clean-up removes
// only those: a user's file whose name happens to fit the template is never
// one of them. The newest kMaxRecords are kept in a small file of their own,
// "AutoSaveRecords.json" beside the local store (older versions kept them in
// the store; those move over when first read). Files saved before there were
// records are never cleaned up. GUI thread.

#include <QString>
#include <QStringList>

namespace AutoSaveRecords {

constexpr int kMaxRecords = 2000;

void remember(const QString &path);
// The remembered files of folder, oldest first.
QStringList inFolder(const QString &folder);
void forget(const QStringList &paths);
// Moves the records an older version kept in the local store to their file
// (every call above does so too); at start-up, so the store stays small.
void takeOverFromStore();

} // namespace AutoSaveRecords
