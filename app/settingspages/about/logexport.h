#pragma once

// The support archive of the About page: the log, the newest crash report,
// the local store and the settings file, and the installer's log. The local
// store and the settings file go in as redacted copies: without the
// translation keys, the proxy record, the device id (which unlocks the
// encrypted keys) and the action approvals.

#include <QString>
#include <QStringList>

namespace LogExport {

// The files to archive, in order, that exist now.
QStringList collectFiles(const QString &appRoot, const QString &auxiliaryLog);
// The newest plain file of "Crashpad/pending" and "Crashpad/completed";
// on equal times the first met stays. Empty when there is none.
QString newestCrashReport(const QString &appRoot);
// "x.zip" in any case stays; anything else gets ".zip".
QString withZipSuffix(const QString &path);
// "Zorbel_Logs_linux_<version>_<yyyy-MM-dd>.zip" in the documents folder.
QString proposedPath();
// Writes the archive, every file under its bare name, the local store and
// the settings file as redacted copies.
bool writeArchive(const QString &zipPath, const QStringList &files);

// The redactions, on a copy.
bool redactLocalStorage(const QString &path);
bool redactSettingsFile(const QString &path);

} // namespace LogExport
