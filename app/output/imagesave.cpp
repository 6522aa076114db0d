#include "imagesave.h"

#include "threadworker.h"
#include "zorfileutils.h"
#include "zorimageoutput.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zorsettings.h"
#include "zortraymessage.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const char kDefaultImageName[] = "Zorbel_$yyyy-MM-dd_HH-mm-ss$.png";
const char kSaveInfoPathKey[] = "SaveInfoPath";

QString saveTitle()
{
    return QCoreApplication::translate("ImageSave", "Save Image");
}

void failSave(const QString &path, const QImage &image, int code, const QString &text, QString *reason)
{
    if (reason)
        *reason = text;
    qWarning().noquote() << "[PixmapUtils::SaveQImage] Failed to save image path:" << ZorLogSanitizer::SafePathForLog(path)
                         << "size:" << image.size() << "format:" << image.format() << "error:" << code
                         << "reason:" << ZorLogSanitizer::SafeTextForLog(text);
}

// The file name the save dialog proposes: the manual-save template, in the
// folder of the last dialog save or on the desktop.
QString proposedSavePath(const ZorPathVarFunc &varFunc)
{
    QString name = parseFormattedPath(gSet.saveManualSave, varFunc);
    if (name.isEmpty())
        name = parseFormattedPath(QString::fromLatin1(kDefaultImageName));
    QString folder = LocalStorage.get(QString::fromLatin1(kSaveInfoPathKey)).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir(folder).filePath(QFileInfo(name).fileName());
}

void hideCaptureWindows()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()
            && (widget->qt_metacast("ScreenShotWindow") || widget->qt_metacast("AuxiliaryShotWindow")))
            widget->hide();
    }
}

} // namespace

QString HandleFileNameConflict(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return path;
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 1;; ++n) {
        QString candidate = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n);
        if (!suffix.isEmpty())
            candidate += QLatin1Char('.') + suffix;
        const QFileInfo next(candidate);
        if (!next.exists() && !next.isSymLink())
            return candidate;
    }
}

QString PrepareDirectSavePath(const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc, QString *error)
{
    QString parseError;
    QString path = parseFormattedPath(pathTemplate, varFunc, &parseError);
    if (!parseError.isEmpty() || path.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("ImageSave", "The save path is invalid: %1").arg(parseError);
        ShowTrayMessage(saveTitle(), QCoreApplication::translate("ImageSave", "Wrong save path \n %1").arg(parseError));
        return QString();
    }
    if (conflict == FileSaveAddNumericSuffix)
        path = HandleFileNameConflict(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return path;
    if (error)
        *error = QCoreApplication::translate(
            "ImageSave", "The destination folder could not be created. Check that the path is valid and writable.");
    ShowTrayMessage(saveTitle(), QCoreApplication::translate("ImageSave", "Failed create dir \n %1").arg(folder));
    qWarning().noquote() << "[PixmapUtils::PrepareDirectSavePath] Folder could not be created"
                         << ZorLogSanitizer::SafePathForLog(folder);
    return QString();
}

bool SaveQImage(const QImage &image, const QString &path, int quality, bool writeExif, QString *reason)
{
    if (image.isNull()) {
        failSave(path, image, QFileDevice::UnspecifiedError,
                 QCoreApplication::translate("ImageSave", "The source image is empty and cannot be saved."), reason);
        return false;
    }
    QString format = QFileInfo(path).suffix().toLower();
    if (format.isEmpty())
        format = QStringLiteral("png");
    QString encodeError;
    const QByteArray bytes = EncodeImageOutput(image, format.toLatin1(), quality,
                                               writeExif && SupportsImageOutputExif(format.toLatin1()), &encodeError);
    if (bytes.isEmpty()) {
        failSave(path, image, QFileDevice::UnspecifiedError,
                 encodeError.isEmpty()
                     ? QCoreApplication::translate("ImageSave", "The image could not be encoded. The image may be too "
                                                                "large or the selected image format may be unavailable.")
                     : encodeError,
                 reason);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        failSave(path, image, file.error(), GetSaveFileErrorMessage(file.error(), file.errorString()), reason);
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        const auto error = file.error();
        const QString text = GetSaveFileErrorMessage(error, file.errorString());
        file.cancelWriting();
        failSave(path, image, error, text, reason);
        return false;
    }
    if (!file.commit()) {
        failSave(path, image, file.error(), GetSaveFileErrorMessage(file.error(), file.errorString()), reason);
        return false;
    }
    return true;
}

void SaveImage(const QPixmap &pixmap, const QString &path, QObject *context, std::function<void(bool)> done)
{
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    const int quality = gSet.saveQuality;
    const bool exif = gSet.saveWriteExif;
    QPointer<QObject> guard(context ? context : QCoreApplication::instance());
    ThreadWorker::globalInstance()->runSaveTask([image, path, quality, exif, guard, done] {
        const bool ok = SaveQImage(image, path, quality, exif);
        if (!done || !guard)
            return;
        QMetaObject::invokeMethod(guard.data(), [done, ok] { done(ok); }, Qt::QueuedConnection);
    });
}

QString DirectSavePixmap(const QPixmap &pixmap, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction)
{
    Q_UNUSED(clickAction)
    const QString path = PrepareDirectSavePath(pathTemplate, conflict, varFunc);
    if (path.isEmpty())
        return QString();
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    if (!SaveQImage(image, path, gSet.saveQuality, gSet.saveWriteExif)) {
        ShowTrayMessage(saveTitle(), QCoreApplication::translate("ImageSave", "Failed save to \n %1").arg(path));
        return QString();
    }
    if (notify)
        ShowTrayMessage(saveTitle(), QCoreApplication::translate("ImageSave", "Success save to \n %1").arg(path));
    return path;
}

QString AutoSaveImage(const QPixmap &pixmap, const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc)
{
    QString error;
    const QString path = PrepareDirectSavePath(pathTemplate, conflict, varFunc, &error);
    if (path.isEmpty()) {
        qWarning().noquote() << "[PixmapUtils::AutoSaveImage] Path could not be prepared reason:"
                             << ZorLogSanitizer::SafeTextForLog(error);
        return QString();
    }
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    const int quality = gSet.saveQuality;
    const bool exif = gSet.saveWriteExif;
    ThreadWorker::globalInstance()->runSaveTask([image, path, quality, exif] {
        if (SaveQImage(image, path, quality, exif))
            qInfo().noquote() << "[PixmapUtils::AutoSaveImage] Image saved path:" << ZorLogSanitizer::SafePathForLog(path);
    });
    return path;
}

QString SaveImageWithDialog(const ZorImageWriter &writer, const QPixmap &pixmap, const ZorPathVarFunc &varFunc,
                            QWidget *parent, std::function<void(bool, const QString &)> completion)
{
    Q_UNUSED(pixmap)
    hideCaptureWindows();
    if (parent)
        QMetaObject::invokeMethod(parent, "onParentWindowTempHideForSaveDialog");

    QFileDialog dialog(parent, QCoreApplication::translate("ImageSave", "Save Image"), proposedSavePath(varFunc),
                       QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;WebP (*.webp);;BMP (*.bmp)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    QString path;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) {
        if (completion)
            completion(false, QString());
        return QString();
    }
    LocalStorage.set(QString::fromLatin1(kSaveInfoPathKey), QFileInfo(path).absolutePath());
    const bool ok = writer && writer(path);
    if (completion)
        completion(ok, ok ? path : QString());
    return ok ? path : QString();
}
