// The long screenshot window: saving to a file, the quick save and the
// streamed save of super-long images.

#include "longshotwindow.h"

#include "zorsettings.h"

#include "actionsbar.h"
#include "clipboardoutput.h"
#include "imagesave.h"
#include "longshotmaskoverlay.h"
#include "longshotsaveprogressdialog.h"
#include "zordialogutils.h"
#include "zorlogsanitizer.h"
#include "zorlongimage.h"
#include "zorshellintegration.h"
#include "zortrack.h"
#include "zortraymessage.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

void dismissProgressDialog(LongShotSaveProgressDialog *dialog)
{
    if (!dialog)
        return;
    dialog->markCompleted();
    dialog->close();
    dialog->deleteLater();
}

} // namespace

void LongShotWindow::applyAfterSaveActions(const QString &path)
{
    if (path.isEmpty() || gSet.saveAfterSaveActions == 0)
        return;
    auto *mime = new QMimeData;
    if (gSet.saveAfterSaveActions & 1)
        mime->setUrls({QUrl::fromLocalFile(path)});
    if (gSet.saveAfterSaveActions & 2)
        mime->setText(NormalizePathForClipboard(path));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void LongShotWindow::hideForSave()
{
    if (actionsBar)
        actionsBar->hide();
    if (cropFloatPanel)
        cropFloatPanel->hide();
    if (imagePreview)
        imagePreview->hide();
    if (shotMask)
        shotMask->hide();
    hide();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void LongShotWindow::saveToFile()
{
    if (!hasLongShotResult() || !beginClosing("saveToFile"))
        return;
    QPointer<LongShotWindow> self(this);
    if (isSuperLongMode()) {
        hideForSuperLongSave();
        if (isUnavailableAfterReentrantCall(self, "saveToFile", "hidden-window event processing"))
            return;
        saveSuperLongImageToFile();
        return;
    }
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, "saveToFile", "image export"))
        return;
    if (image.isNull()) {
        qWarning() << "[LongShotWidget::saveToFile] save image is null";
        close();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) {
        qWarning() << "[LongShotWidget::saveToFile] convert image to pixmap failed";
        close();
        return;
    }
    const ZorPathVarFunc resolver = pathVarsForSize(image.size());
    const ZorImageWriter writer = [image](const QString &path) { return SaveQImage(image, path, -1, false); };
    hideForSave();
    if (isUnavailableAfterReentrantCall(self, "saveToFile", "hidden-window event processing"))
        return;
    if (gSet.appearanceSaveDialogStyle != 0) {
        SaveImageWithDialog(writer, pixmap, resolver, this, [self](bool ok, const QString &) {
            if (isUnavailableAfterReentrantCall(self, "saveToFile", "asynchronous save dialog"))
                return;
            if (ok)
                self->trackLongShotAction(QStringLiteral("Save"));
            else
                ZorTrack::instance()->trackFailure(QStringLiteral("long_shot"), QStringLiteral("save_failed"),
                                                   QStringLiteral("save"));
            self->deleteLater();
        });
        return;
    }
    const QString path = SaveImageWithDialog(writer, pixmap, resolver, nullptr);
    if (isUnavailableAfterReentrantCall(self, "saveToFile", "save dialog"))
        return;
    if (!path.isEmpty()) {
        applyAfterSaveActions(path);
        if (isUnavailableAfterReentrantCall(self, "saveToFile", "after-save clipboard update"))
            return;
        trackLongShotAction(QStringLiteral("Save"));
    }
    deleteLater();
}

void LongShotWindow::quickSave()
{
    if (!hasLongShotResult())
        return;
    QPointer<LongShotWindow> self(this);
    if (isSuperLongMode()) {
        if (!beginClosing("quickSave"))
            return;
        hideForSuperLongSave();
        if (isUnavailableAfterReentrantCall(self, "quickSave", "hidden-window event processing"))
            return;
        quickSaveSuperLongImage();
        return;
    }
    // Exported first: a null image keeps the window and its capture.
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, "quickSave", "image export"))
        return;
    if (image.isNull()) {
        qWarning() << "[LongShotWidget::quickSave] export image is null";
        return;
    }
    if (!beginClosing("quickSave"))
        return;
    const QString path = DirectSavePixmap(image, gSet.saveQuickSave, gSet.saveQuickSaveWhenConflict,
                                          gSet.saveQuickSaveShowNotification, livePathVars(),
                                          gSet.saveQuickSaveNotifAction);
    if (isUnavailableAfterReentrantCall(self, "quickSave", "direct save"))
        return;
    if (!path.isEmpty()) {
        applyAfterSaveActions(path);
        if (isUnavailableAfterReentrantCall(self, "quickSave", "after-save clipboard update"))
            return;
        trackLongShotAction(QStringLiteral("QuickSave"));
    }
    deleteLater();
}

ZorPathVarFunc LongShotWindow::pathVarsForSize(const QSize &size) const
{
    const QMap<QString, QString> vars = pathVars;
    return [vars, size](const QString &name, bool *ok) {
        if (name == QLatin1String("width") || name == QLatin1String("height")) {
            if (ok)
                *ok = true;
            return QString::number(name == QLatin1String("width") ? size.width() : size.height());
        }
        if (ok)
            *ok = vars.contains(name);
        return vars.value(name);
    };
}

ZorPathVarFunc LongShotWindow::livePathVars()
{
    QPointer<LongShotWindow> self(this);
    return [self](const QString &name, bool *ok) {
        if (self && !self->destroying)
            return self->getPathVar(name, ok);
        if (ok)
            *ok = false;
        return QString();
    };
}

void LongShotWindow::hideForSuperLongSave()
{
    setTransStatus(TransParent);
    captureTimer.stop();
    firstMatchFailMs = 0;
    switchAutoScrollOff();
    updateSuperLongActionState();
    hideForSave();
}

QString LongShotWindow::superLongSavePath(const QString &path, qint64 length, bool avoidConflict)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("png"))
        return path;
    if ((suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) && length <= kJpegLengthLimit)
        return path;
    QString base = info.completeBaseName();
    if (base.isEmpty())
        base = info.fileName();
    const QString name = base + QStringLiteral(".png");
    const QString folder = info.path();
    const QString target = folder.isEmpty() || folder == QLatin1String(".")
                               ? name
                               : info.absolutePath() + QLatin1Char('/') + name;
    return avoidConflict ? HandleFileNameConflict(target) : target;
}

void LongShotWindow::saveSuperLongImageToFile()
{
    QPointer<LongShotWindow> self(this);
    const QSize size = stitcher ? stitcher->getLogicalImageSize() : QSize();
    const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
    QString defaultSuffix;
    const QString defaultPath = GetSaveImagePath(defaultSuffix, QStringLiteral("png"), pathVarsForSize(size));
    const QString pngFilter = tr("Portable Network Graphics (*.png)");
    QString filters = pngFilter;
    if (length < kJpegLengthLimit + 1)
        filters += QStringLiteral(";;") + tr("Joint Photographic Experts Group (*.jpg)");
    QString selectedFilter = pngFilter;
    QString path = GetSaveFileNameByDialog(nullptr, tr("Save Image"), defaultPath, filters, &selectedFilter);
    if (isUnavailableAfterReentrantCall(self, "saveSuperLongImageToFile", "save dialog"))
        return;
    if (path.isEmpty()) {
        deleteLater();
        return;
    }
    if (QFileInfo(path).suffix().isEmpty())
        path += selectedFilter.contains(QLatin1String("*.jpg"), Qt::CaseInsensitive) ? QStringLiteral(".jpg")
                                                                                    : QStringLiteral(".png");
    // A format the encoder cannot write at this length is written as PNG
    // beside the chosen name, and the user is told where it went, instead of
    // the capture being thrown away.
    const QString target = superLongSavePath(path, length, true);
    if (target != path)
        qWarning().noquote() << QStringLiteral("[LongShotWidget::saveSuperLongImageToFile] %1 is not supported for "
                                               "current logical length: %2, saving as PNG")
                                    .arg(QFileInfo(path).suffix().toLower())
                                    .arg(length);
    if (!startSuperLongImageSave(target, QStringLiteral("Save"), target != path))
        deleteLater();
}

void LongShotWindow::quickSaveSuperLongImage()
{
    QPointer<LongShotWindow> self(this);
    const QString prepared =
        PrepareDirectSavePath(gSet.saveQuickSave, gSet.saveQuickSaveWhenConflict, livePathVars(), nullptr, QString());
    if (isUnavailableAfterReentrantCall(self, "quickSave", "save path preparation"))
        return;
    if (prepared.isEmpty()) {
        deleteLater();
        return;
    }
    const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
    const QString target = superLongSavePath(prepared, length, gSet.saveQuickSaveWhenConflict == 1);
    const bool started =
        startSuperLongImageSave(target, QStringLiteral("QuickSave"), gSet.saveQuickSaveShowNotification);
    if (isUnavailableAfterReentrantCall(self, "quickSave", "super-long save startup"))
        return;
    if (!started)
        deleteLater();
}

bool LongShotWindow::startSuperLongImageSave(const QString &path, const QString &actionName, bool showNotification)
{
    QPointer<LongShotWindow> self(this);
    ZorLongImage *image = stitcher ? stitcher->getLogicalImage() : nullptr;
    if (!image) {
        qWarning() << "[LongShotWidget::startSuperLongImageSave] logical image is null";
        return false;
    }
    QPointer<LongShotSaveProgressDialog> dialog = new LongShotSaveProgressDialog;
    dialog->setProgress(0, tr("Save progress:"));
    dialog->show();
    if (isUnavailableAfterReentrantCall(self, "startSuperLongImageSave", "progress dialog display")) {
        dismissProgressDialog(dialog);
        return false;
    }
    connect(dialog, &LongShotSaveProgressDialog::sigCancelRequested, image, [image] { image->cancelEncodeToFile(); });
    connect(this, &QObject::destroyed, dialog, [dialog] { dismissProgressDialog(dialog); });
    connect(image, &ZorLongImage::sigEncodeProgress, dialog,
            [dialog](int percent) { dialog->setProgress(percent, tr("Save progress:")); });
    connect(image, &ZorLongImage::sigEncodeFinished, this,
            [this, dialog, path, actionName, showNotification](bool success) {
                finishSuperLongImageSave(dialog, success, path, actionName, showNotification);
            });
    if (image->startEncodeToFile(path))
        return true;
    dismissProgressDialog(dialog);
    qWarning().noquote() << QStringLiteral("[LongShotWidget::startSuperLongImageSave] failed to start encode for %1")
                                .arg(ZorLogSanitizer::SafePathForLog(path));
    port->reportFailure(QStringLiteral("encode_start_failed"), QStringLiteral("save"));
    return false;
}

void LongShotWindow::finishSuperLongImageSave(LongShotSaveProgressDialog *dialog, bool success, const QString &path,
                                              const QString &actionName, bool showNotification)
{
    QPointer<LongShotWindow> self(this);
    dismissProgressDialog(dialog);
    if (isUnavailableAfterReentrantCall(self, "startSuperLongImageSave", "encode completion"))
        return;
    if (success) {
        if (showNotification)
            ShowTrayMessage(tr("Save Image"), tr("Success save to \n %1").arg(path), TrayMessageType::Information,
                            tr("Locating file"), [path] { RevealInExplorerView(path); });
        if (!actionName.isEmpty())
            trackLongShotAction(actionName);
    } else {
        qWarning() << "[LongShotWidget::startSuperLongImageSave] encode failed or was canceled";
        port->reportFailure(QStringLiteral("encode_failed"), QStringLiteral("save"));
        ShowTrayMessage(tr("Save Image"), tr("Failed save to \n %1").arg(path), TrayMessageType::Critical);
    }
    deleteLater();
}
