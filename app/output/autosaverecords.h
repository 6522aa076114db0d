#pragma once

// The files the automatic save wrote, remembered in the local store so its
// clean-up removes only those: a user's file whose name happens to fit the
// template is never one of them. The newest kMaxRecords are kept; files
// saved before there were records are never cleaned up. GUI thread.

#include <QString>
#include <QStringList>

namespace AutoSaveRecords {

constexpr int kMaxRecords = 2000;

void remember(const QString &path);
// The remembered files of folder, oldest first.
QStringList inFolder(const QString &folder);
void forget(const QStringList &paths);

} // namespace AutoSaveRecords
