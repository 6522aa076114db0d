#pragma once

// Saving images: file-name templates, name conflicts, the atomic write, the
// quick, automatic and dialog saves of a capture.
//
// Every write encodes through EncodeImageOutput (PNG by the fast codec) into
// a ZorSaveFile, so the target appears only complete and an existing file is
// replaced only by a whole new one.

#include "zorpathformat.h"

#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

enum FileSaveConflict {
    FileSaveCover = 0,            // overwrite
    FileSaveAddNumericSuffix = 1, // name_1.png, name_2.png, ...
};

enum class SaveInfoType {
    SaveInfoPath = 0, // the folder of the last save through a dialog
};

// The path itself when nothing exists there and no unfinished write holds
// it, else the first such "<base>_<n>.<suffix>" in the same folder.
QString HandleFileNameConflict(const QString &path);

// Expands the template, applies the conflict policy and creates the folder.
// Empty on failure, with the reason in error (when given) and a notification
// titled title ("Save Image" when empty).
QString PrepareDirectSavePath(const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc,
                              QString *error = nullptr, const QString &title = QString());

// Encodes by the path's suffix and writes atomically; any thread. False with
// a reason (when given) and a warning line on failure; the target is then
// untouched.
bool SaveQImage(const QImage &image, const QString &path, int quality, bool writeExif, QString *reason = nullptr);
// A copy of source at target through a save file, so an existing target is
// replaced whole or left as it was.
bool CopyFileAtomically(const QString &source, const QString &target, QString *reason = nullptr);

// Queues SaveQImage on the worker pool with the quality and EXIF settings of
// now. done, when given, runs later on context's thread (the application's
// without one) with the outcome, after the file is in place; not at all once
// context is gone.
void SaveImage(const QPixmap &pixmap, const QString &path, QObject *context = nullptr,
               std::function<void(bool ok)> done = {});

// Quick saves: prepare the path from the template, write it, and tell the
// user. The result is the saved path, empty on failure (already shown: a
// failure always, success only with notify, with the button of clickAction:
// 0 "Locating file", 1 "Copy file", 2 "Copy path").
using ZorPathWriter = std::function<bool(QString &path)>;
QString DirectSavePixmap(const ZorPathWriter &writer, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction);
// These write before they return, so the notification tells the truth.
QString DirectSavePixmap(const QImage &image, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction);
QString DirectSavePixmap(const QPixmap &pixmap, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction);
// A copy of an existing file.
QString DirectSavePixmap(const QString &sourceFile, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction);

// Prepares the path and writes in the background; returns the path that will
// be written, empty when it could not be prepared. Failures of either step
// show the "Auto Save Failed" box; a written file starts the clean-up.
QString AutoSaveImage(const QImage &image, const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc);
QString AutoSaveImage(const QPixmap &pixmap, const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc);

// The "Auto Save Failed" box, posted to the GUI thread; one at a time, and
// none once the user asked not to be asked again.
void ShowAutoSaveFailureDialog(const QString &location, const QString &reason);

// When the clean-up is on, queues removing the files beside savedPath that
// the automatic save wrote (remembered in AutoSaveRecords, their names
// matching the file-name part of pathTemplate) and that are older than the
// set days.
void CleanupOldImageFiles(const QString &savedPath, const QString &pathTemplate);
// The names the template's file-name part produces: date fields as digits,
// variables as any text, an optional "_<n>" before the extension. Invalid
// (matching nothing) for a template without a date field, whose files
// cannot be told from the user's.
QRegularExpression AutoSaveNamePattern(const QString &pathTemplate);
// The clean-up itself, on the calling thread: of paths (files the automatic
// save wrote), removes the plain files (no links, no folders) whose names
// match pattern, modified before cutoff. Returns the paths no longer there,
// removed now or gone before, whose records can go.
QStringList RemoveOldImageFiles(const QStringList &paths, const QRegularExpression &pattern, const QDateTime &cutoff);

// The name a dialog save proposes: the manual-save template expanded, with
// extension (when not empty) in place of its own.
QString GetSaveImagePresetFileName(const QString &extension, QString &error, const ZorPathVarFunc &varFunc);
// That name in the last save folder (the Desktop without one); suffix gets
// the name's extension.
QString GetSaveImagePath(QString &suffix, const QString &extension, const ZorPathVarFunc &varFunc);
QString getLastSaveInfo(SaveInfoType type);
void setLastSaveInfo(SaveInfoType type, const QString &value);
// Keeps the manual-save template's extension in step with the last format
// saved ("jpeg" is written "jpg"); other extensions leave it alone.
void SyncManualSaveImageExtensionToConfig(const QString &extension);

using ZorImageWriter = std::function<bool(const QString &path)>;
class ZorSaveDialogWindow;

// The save dialog of the chosen style ("Appearance.SaveDialogStyle" 0:
// classic, else ours). Classic: the saved path or empty, at once, no
// completion. Ours: empty at once; completion gets (true, path) after the
// file is written, or (false, "") once the window closes without a save.
QString SaveImageWithDialog(const ZorImageWriter &writer, const QPixmap &pixmap, const ZorPathVarFunc &varFunc,
                            QWidget *parent, std::function<void(bool ok, const QString &path)> completion = {});
// Hides the capture windows and the parent, asks for a file, warns before a
// format that drops transparency, and calls the writer with the path. The
// path when the writer accepted it, else empty.
QString SaveImageWithClassicDialog(const ZorImageWriter &writer, const QPixmap &pixmap, const ZorPathVarFunc &varFunc,
                                   QWidget *parent);
// Opens our save window (not modal) with the stored folder, tags and
// quality; it writes the file itself. The windows hidden for it come back
// when it closes.
ZorSaveDialogWindow *SaveImageWithModernDialog(const ZorImageWriter &writer, const QPixmap &pixmap,
                                               const ZorPathVarFunc &varFunc, QWidget *parent,
                                               std::function<void(bool ok, const QString &path)> completion = {});
