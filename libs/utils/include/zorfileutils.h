#pragma once

// Application folders, fixed files and small file helpers.

#include "zorutils_export.h"

#include <QChar>
#include <QDateTime>
#include <QFileDevice>
#include <QJsonDocument>
#include <QString>

// Folder kinds of getAppDataPath; callers pass them as numbers, so the values are fixed.
enum AppDirType {
    AppDataDir = 0,
    HistoryDir = 1,
    DataDir = 2,
    ConfigDir = 3,
    PicturesDir = 4,
    TempDir = 5,
    FrameworksDir = 6,
    CrashpadDir = 7,
    UpgradeFilesDir = 8,
};

// The folder of a kind, created when missing; the program's folder for an unknown kind.
ZORUTILS_EXPORT QString getAppDataPath(AppDirType type);
ZORUTILS_EXPORT QString pathAppend(const QString &first, const QString &second);

ZORUTILS_EXPORT QString getAppRootPath(QString name = QString());
ZORUTILS_EXPORT QString getTempFileName(QString name);
ZORUTILS_EXPORT QString genHistoryFileName(QString name);
ZORUTILS_EXPORT QString genUpgradeFileName(QString name);

ZORUTILS_EXPORT QString getConfigFilePath();
ZORUTILS_EXPORT QString getOldConfigFilePath();
ZORUTILS_EXPORT QString getActionConfigFilePath();
ZORUTILS_EXPORT QString getBuiltInShortcutFilePath();
ZORUTILS_EXPORT QString getMarkConfigFilePath();
ZORUTILS_EXPORT QString getPinWindowDatabaseFilePath();

// "yyyy-MM-dd_hh-mm-ss-N" plus the suffix; two calls never return the same name.
ZORUTILS_EXPORT QString getTimeFileName(QString suffix);

// Removes path and, for a folder, all it holds. A link, at the top or
// inside, goes as a link: what it points at is never touched. True when
// nothing is left at path.
ZORUTILS_EXPORT bool removeTreeWithoutFollowingLinks(const QString &path);

ZORUTILS_EXPORT void fileUtilsInit();
// Points TMPDIR at the program's scratch folder "Temp/onnxruntime" for the
// whole run: the model runtime and other libraries leave files of their own
// in the temporary folder and never remove them. Called once by main()
// before any thread starts, for the environment is not changed later.
// Programs the program starts never see it (ZorStartedProgram). A
// scratch folder that is a link is reported and not used; TMPDIR then stays.
// The folder; empty when not used.
ZORUTILS_EXPORT QString useOwnScratchFolder();
// Removes Temp's files older than the age rule, and the scratch folder's
// files from earlier runs (those of this run stay, open or not).
ZORUTILS_EXPORT void cleanTempFiles();
ZORUTILS_EXPORT void cleanUpgradeFiles();

// Full path of a helper program shipped beside the executable; empty when none.
ZORUTILS_EXPORT QString getHelpersProgram(QString name);

// What reading a whole file found. A file whose open or read failed (EIO,
// EACCES, EMFILE, a FUSE or network home's hiccup) is Unreadable, never
// empty: nothing is written over it, nor is it set aside as damaged; the
// caller waits and reads again. Callers: the local store's checked write
// and its first read (zorlocalstorage.cpp), the settings file's load
// (libs/configuration), readJsonFromFile.
enum class ZorFileRead { Read, Missing, Unreadable };
// bytes gets the whole file only when Read; error the system's words for an
// Unreadable one.
ZORUTILS_EXPORT ZorFileRead readWholeFile(const QString &path, QByteArray *bytes, QString *error = nullptr);

// Null for a missing, unreadable or malformed file; read, when given, says
// which it was for the first two.
ZORUTILS_EXPORT QJsonDocument readJsonFromFile(QString path, ZorFileRead *read = nullptr);
// Both writers replace the file atomically and return false when anything
// failed, leaving the previous file as it was.
ZORUTILS_EXPORT bool writeJsonToFile(QString path, QJsonDocument &doc);
ZORUTILS_EXPORT bool writeToFile(const QString &path, const QString &text);

// Renames a file that cannot be used to "<path>.broken-yyyyMMdd-hhmmss" (with
// "-N" added when that is taken), so a new file can take its place and the
// old one stays for inspection or repair. The new path; empty when the
// rename failed.
ZORUTILS_EXPORT QString moveFileAsideAsBroken(const QString &path, const QDateTime &when);

ZORUTILS_EXPORT QString GetSaveFileErrorMessage(QFileDevice::FileError error, const QString &detail);

ZORUTILS_EXPORT QChar validateFileName(const QString &name);
ZORUTILS_EXPORT bool validateFilePath(const QString &path);

namespace ZorFileUtilsDetail {
// The age rule of cleanTempFiles: a file strictly older than this many seconds goes.
constexpr qint64 kTempFileMaxAgeSecs = 10800;
ZORUTILS_TESTS_EXPORT void cleanFolderFiles(const QString &folder, qint64 maxAgeSecs, const QDateTime &now);
} // namespace ZorFileUtilsDetail
