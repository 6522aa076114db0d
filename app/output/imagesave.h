#pragma once

// Saving images: file-name templates, name conflicts, the atomic write, the
// quick, automatic and dialog saves of a capture.
//
// Every write encodes through EncodeImageOutput (PNG by the fast codec) into
// a QSaveFile, so the target appears only complete and an existing file is
// replaced only by a whole new one.

#include "zorpathformat.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>

class QObject;
class QWidget;

enum FileSaveConflict {
    FileSaveCover = 0,            // overwrite
    FileSaveAddNumericSuffix = 1, // name_1.png, name_2.png, ...
};

// The path itself when nothing exists there, else the first free
// "<base>_<n>.<suffix>" in the same folder.
QString HandleFileNameConflict(const QString &path);

// Expands the template, applies the conflict policy and creates the folder.
// Empty on failure, with the reason in error (when given) and a notification.
QString PrepareDirectSavePath(const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc,
                              QString *error = nullptr);

// Encodes by the path's suffix and writes atomically; any thread. False with
// a reason (when given) and a warning line on failure; the target is then
// untouched.
bool SaveQImage(const QImage &image, const QString &path, int quality, bool writeExif, QString *reason = nullptr);

// Queues SaveQImage on the worker pool with the quality and EXIF settings of
// now. done, when given, runs later on context's thread with the outcome,
// after the file is in place (not at all once context is gone).
void SaveImage(const QPixmap &pixmap, const QString &path, QObject *context = nullptr,
               std::function<void(bool ok)> done = {});

// Saves now and returns the saved path, empty when the path could not be
// prepared or the file not written (a failure notification is shown, and
// with notify a success notification too). clickAction is the quick-save
// "notifAction" value; the notification offers no button here.
QString DirectSavePixmap(const QPixmap &pixmap, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction);

// Prepares the path and writes in the background; returns the path that will
// be written, empty when it could not be prepared. A failed write is logged.
QString AutoSaveImage(const QPixmap &pixmap, const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc);

// Hides the capture windows, asks for a file in the save dialog and calls the
// writer with the chosen path. Returns the path when the writer accepted it,
// empty when the user cancelled or the writer refused. completion (when
// given) gets the same outcome.
using ZorImageWriter = std::function<bool(const QString &path)>;
QString SaveImageWithDialog(const ZorImageWriter &writer, const QPixmap &pixmap, const ZorPathVarFunc &varFunc,
                            QWidget *parent, std::function<void(bool ok, const QString &path)> completion = {});
