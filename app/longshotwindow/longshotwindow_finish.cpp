// The long screenshot window: export, and the finishing actions that close
// it (close, copy, edit, text recognition, pin) with the automatic save.

#include "longshotwindow.h"

#include "zorsettings.h"

#include "clipboardoutput.h"
#include "clipmetadata.h"
#include "imageeditwindow.h"
#include "imagesave.h"
#include "longshotwindow_p.h"
#include "pinwindowroute.h"
#include "zorlogsanitizer.h"
#include "zorpathpainter.h"
#include "zortrack.h"

#include <QDebug>
#include <QMimeData>

using namespace LongShotWindowPrivate;

QImage LongShotWindow::getExportPixmap()
{
    const QRect rect = getShotRect();
    QImage image;
    if (!captureTimer.isActive()) {
        if (!lastImage.isNull()) {
            image = lastImage;
            qInfo().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Export from last stitched image "
                                                "this=%1 image=%2 shotRect=%3 zorStitching=%4")
                                     .arg(hexAddress(this), imageText(image), rectText(rect),
                                          hexAddress(stitcher.get()));
        } else if (hasLongShotResult()) {
            const qint64 length = stitcher->getLogicalImageLength();
            image = stitcher->getLogicalImageSlice(0, int(length));
            if (!image.isNull()) {
                lastImage = image;
                qInfo().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Export from stitching slice "
                                                    "this=%1 image=%2 logicalLength=%3 shotRect=%4 zorStitching=%5")
                                         .arg(hexAddress(this), imageText(image))
                                         .arg(length)
                                         .arg(rectText(rect), hexAddress(stitcher.get()));
            } else {
                qWarning().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Stitching slice is null "
                                                       "this=%1 logicalLength=%2 shotRect=%3 zorStitching=%4")
                                            .arg(hexAddress(this))
                                            .arg(length)
                                            .arg(rectText(rect), hexAddress(stitcher.get()));
            }
        }
        if (image.isNull()) {
            image = port->grab(getShotDeviceRect());
            if (image.isNull()) {
                qWarning().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Fallback screen grab is null "
                                                       "this=%1 shotRect=%2 zorStitching=%3")
                                            .arg(hexAddress(this), rectText(rect), hexAddress(stitcher.get()));
                return image;
            }
        }
    } else {
        captureTimer.stop();
        const qint64 length = stitcher ? stitcher->getLogicalImageLength() : 0;
        if (length > 0)
            image = stitcher->getLogicalImageSlice(0, int(length));
        if (image.isNull()) {
            qWarning().noquote() << QStringLiteral("[LongShotWidget::getExportPixmap] Export image is null after "
                                                   "stopping timer this=%1 logicalLength=%2 shotRect=%3 "
                                                   "zorStitching=%4")
                                        .arg(hexAddress(this))
                                        .arg(length)
                                        .arg(rectText(rect), hexAddress(stitcher.get()));
            return image;
        }
        lastImage = image;
    }
    image.setDevicePixelRatio(capturePixelRatio(image, rect));
    return ApplyPostImageProcess(image);
}

QImage LongShotWindow::ApplyPostImageProcess(const QImage &image)
{
    if (image.isNull() || !gSet.postProcessShotEnable)
        return image;
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) {
        qWarning() << "[LongShotWidget::ApplyPostImageProcess] Failed to convert image to pixmap";
        ZorTrack::instance()->trackFailure(QStringLiteral("long_shot"), QStringLiteral("post_process_failed"),
                                           QStringLiteral("post_process"));
        return image;
    }
    QPainterPath outline;
    outline.addRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size()) / pixmap.devicePixelRatio()));
    const QPixmap processed = gSet.postProcessShotModules == 1
                                  ? PixmapProcessAddShadow(pixmap, outline, gSet.postProcessBlurStrength,
                                                           gSet.postProcessBlurColor)
                                  : PixmapProcessAddBoard(pixmap, outline, gSet.postProcessBorderStrength,
                                                          gSet.postProcessBorderColor);
    return processed.toImage();
}

ClipMetaData LongShotWindow::getClipMetaData(const QImage &image) const
{
    ClipMetaData meta;
    meta.processName = pathVars.value(QStringLiteral("process"));
    meta.winTitle = pathVars.value(QStringLiteral("title"));
    meta.devicePixelRatio = image.devicePixelRatio();
    if (gSet.postProcessShotEnable) {
        const bool shadow = gSet.postProcessShotModules == 1;
        meta.borderParams.insert(QStringLiteral("module"), shadow ? 1 : 2);
        meta.borderParams.insert(QStringLiteral("strength"),
                                 shadow ? gSet.postProcessBlurStrength : gSet.postProcessBorderStrength);
        meta.borderParams.insert(QStringLiteral("color"),
                                 (shadow ? gSet.postProcessBlurColor : gSet.postProcessBorderColor).name());
    }
    return meta;
}

void LongShotWindow::tryAutoSave(const QImage &image)
{
    if (image.isNull()) {
        qWarning().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] Skip auto save because export image is "
                                               "null this=%1 shotRect=%2 zorStitching=%3 timerActive=%4")
                                    .arg(hexAddress(this), rectText(getShotRect()), hexAddress(stitcher.get()),
                                         boolText(captureTimer.isActive()));
        return;
    }
    if (autoSaved || !gSet.saveAutoSaveEnable || !(gSet.saveAutoSaveSaveTypes & 32))
        return;
    qInfo().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] Saving long shot image this=%1 image=%2 "
                                        "shotRect=%3 zorStitching=%4 autoCropEnabled=%5")
                             .arg(hexAddress(this), imageText(image), rectText(getShotRect()),
                                  hexAddress(stitcher.get()), boolText(autoCropEnabled));
    QPointer<LongShotWindow> self(this);
    const QString path = AutoSaveImage(image, gSet.saveAutoSave, gSet.saveAutoSaveWhenConflict,
                                       [self](const QString &name, bool *ok) {
                                           if (self)
                                               return self->getPathVar(name, ok);
                                           if (ok)
                                               *ok = false;
                                           return QString();
                                       });
    if (!path.isEmpty())
        qInfo().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] Scheduled long shot image save this=%1 "
                                            "path=%2")
                                 .arg(hexAddress(this), ZorLogSanitizer::SafePathForLog(path));
    else
        qWarning().noquote() << QStringLiteral("[LongShotWidget::tryAutoSave] DirectSavePixmap returned empty path "
                                               "this=%1 image=%2")
                                    .arg(hexAddress(this), imageText(image));
    autoSaved = true;
}

void LongShotWindow::closeLongShot()
{
    if (!beginClosing("closeLongShot"))
        return;
    qInfo().noquote() << QStringLiteral("[LongShotWidget::closeLongShot] Closing this=%1 superLong=%2 hasResult=%3 "
                                        "timerActive=%4 shotRect=%5 zorStitching=%6")
                             .arg(hexAddress(this), boolText(isSuperLongMode()), boolText(hasLongShotResult()),
                                  boolText(captureTimer.isActive()), rectText(getShotRect()),
                                  hexAddress(stitcher.get()));
    QPointer<LongShotWindow> self(this);
    if (!isSuperLongMode()) {
        const QImage image = getExportPixmap();
        if (isUnavailableAfterReentrantCall(self, "closeLongShot", "image export"))
            return;
        if (image.isNull())
            qWarning().noquote() << QStringLiteral("[LongShotWidget::closeLongShot] Export image is null before "
                                                   "close this=%1 shotRect=%2 zorStitching=%3")
                                        .arg(hexAddress(this), rectText(getShotRect()), hexAddress(stitcher.get()));
        tryAutoSave(image);
        if (isUnavailableAfterReentrantCall(self, "closeLongShot", "automatic save"))
            return;
    }
    trackLongShotAction(QStringLiteral("Close"));
    deleteLater();
}

QImage LongShotWindow::exportForClosingAction(const char *method, bool *exportFailed)
{
    if (exportFailed)
        *exportFailed = false;
    if (!hasLongShotResult() || isSuperLongMode())
        return QImage();
    QPointer<LongShotWindow> self(this);
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, method, "image export"))
        return QImage();
    if (image.isNull()) {
        qWarning().noquote() << QStringLiteral("[LongShotWidget::%1] export image is null").arg(QLatin1String(method));
        if (exportFailed)
            *exportFailed = true;
        return QImage();
    }
    if (!beginClosing(method))
        return QImage();
    tryAutoSave(image);
    if (isUnavailableAfterReentrantCall(self, method, "automatic save"))
        return QImage();
    return image;
}

void LongShotWindow::copy()
{
    QPointer<LongShotWindow> self(this);
    const QImage image = exportForClosingAction("copy");
    if (image.isNull())
        return;
    const ClipMetaData meta = getClipMetaData(image);
    ClipSetImage(image, &meta, QString());
    if (isUnavailableAfterReentrantCall(self, "copy", "clipboard update"))
        return;
    trackLongShotAction(QStringLiteral("Copy"));
    deleteLater();
}

void LongShotWindow::edit()
{
    QPointer<LongShotWindow> self(this);
    bool exportFailed = false;
    const QImage image = exportForClosingAction("edit", &exportFailed);
    if (exportFailed)
        port->reportFailure(QStringLiteral("image_export_failed"), QStringLiteral("edit"));
    if (image.isNull())
        return;
    // The editor shows itself and owns its own lifetime.
    new ImageEditWindow(image);
    if (isUnavailableAfterReentrantCall(self, "edit", "editor creation"))
        return;
    trackLongShotAction(QStringLiteral("Edit"));
    deleteLater();
}

void LongShotWindow::copyOcrText()
{
    QPointer<LongShotWindow> self(this);
    const QImage image = exportForClosingAction("copyOcrText");
    if (image.isNull())
        return;
    const bool scheduled = ImageEditWindow::copyImageOcrText(image, nullptr, true);
    if (isUnavailableAfterReentrantCall(self, "copyOcrText", "OCR clipboard update"))
        return;
    if (scheduled)
        trackLongShotAction(QStringLiteral("CopyOcr"));
    else
        port->reportFailure(QStringLiteral("ocr_copy_failed"), QStringLiteral("copy_ocr"));
    deleteLater();
}

void LongShotWindow::pinToScreen()
{
    if (!hasLongShotResult())
        return;
    if (isSuperLongMode()) {
        qWarning() << "[LongShotWidget::pinToScreen] pin is disabled in super long mode";
        return;
    }
    // Exported before the window commits to closing, so a failed export
    // keeps the capture instead of pinning nothing and losing it.
    QPointer<LongShotWindow> self(this);
    const QImage image = getExportPixmap();
    if (isUnavailableAfterReentrantCall(self, "pinToScreen", "image export"))
        return;
    if (image.isNull()) {
        qWarning() << "[LongShotWidget::pinToScreen] export image is null";
        return;
    }
    if (!beginClosing("pinToScreen"))
        return;
    tryAutoSave(image);
    if (isUnavailableAfterReentrantCall(self, "pinToScreen", "automatic save"))
        return;
    const ClipMetaData meta = getClipMetaData(image);
    {
        QMimeData mime;
        mime.setImageData(image);
        SetClipMetaDataToMimeData(&mime, &meta);
        PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime, nullptr);
    }
    if (isUnavailableAfterReentrantCall(self, "pinToScreen", "pin window loading"))
        return;
    if (gSet.screenshotSaveAndCopy) {
        ClipSetImage(image, &meta, QString());
        if (isUnavailableAfterReentrantCall(self, "pinToScreen", "clipboard update"))
            return;
    }
    trackLongShotAction(QStringLiteral("Pin"));
    close();
}
