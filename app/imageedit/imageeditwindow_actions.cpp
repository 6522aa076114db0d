// The image editing window's output actions: translate, recognise text or a
// table, save, quick save, and copy and close.
#include "imageeditwindow.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "btnactioninfo.h"
#include "clipboardoutput.h"
#include "confstorage.h"
#include "imageeditroutes.h"
#include "imagesave.h"
#include "ocrcapturerun.h"
#include "pinwindowroute.h"
#include "zorlogsanitizer.h"
#include "zorsettings.h"
#include "zortoastsmessage.h"
#include "zortranslate.h"

#include <QApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {
const QString kCopyConfirmationSetting = QStringLiteral("System.Text Recognition.CopyTextConfirmation");
constexpr int kScreenshotConfirmationFlag = 1;

enum ActionId {
    ActionTranslate = 1001,
    ActionCopyOcr = 1002,
    ActionOcrTable = 1003,
    ActionSave = 1004,
    ActionQuickSave = 1005,
    ActionCopyClose = 1006,
};

void clearScreenshotConfirmationFlag()
{
    ConfStorage::instance()->set<int>(kCopyConfirmationSetting,
                                      gSet.systemCopyTextConfirmation & ~kScreenshotConfirmationFlag);
}

void showSaveFailure(const QString &message)
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Warning;
    params.message = message;
    params.duration = 3000;
    ZorToastsMessage::showMessage(params);
}

// Writes the pixmap before it returns, so that the caller knows the outcome.
ZorImageWriter pixmapWriter(const QPixmap &pixmap)
{
    return [pixmap](const QString &path) {
        QImage image = pixmap.toImage();
        image.setDevicePixelRatio(pixmap.devicePixelRatio());
        return SaveQImage(image, path, gSet.saveQuality, gSet.saveWriteExif);
    };
}

QString followSoftware(const QString &language)
{
    return language == QLatin1String("follow_software") ? qApp->property("AppLanguage").toString() : language;
}
} // namespace

QList<BtnActionInfo *> *ImageEditWindow::actionInfoList()
{
    static QList<BtnActionInfo *> list = [] {
        const auto area = BtnActionInfo::FirstArea;
        QList<BtnActionInfoWithConf *> records{
            new BtnActionInfoWithConf(QStringLiteral("ImageEdit.ActBarFlag.Translate"), QChar(0xE6BA),
                                      QT_TRANSLATE_NOOP("QObject", "Translate"), int(ActionTranslate), area, 10),
            new BtnActionInfoWithConf(QStringLiteral("ImageEdit.ActBarFlag.CopyOcr"), QChar(0xE9CE),
                                      QT_TRANSLATE_NOOP("QObject", "Ocr and copy"), int(ActionCopyOcr), area, 20),
            new BtnActionInfoWithConf(QStringLiteral("ImageEdit.ActBarFlag.OcrTable"), QChar(0xE64A),
                                      QT_TRANSLATE_NOOP("QObject", "Table recognition"), int(ActionOcrTable), area,
                                      25),
            new BtnActionInfoWithConf(QStringLiteral("ImageEdit.ActBarFlag.Save"), QChar(0xE61D),
                                      QT_TRANSLATE_NOOP("QObject", "Save image"), int(ActionSave), area, 30),
            new BtnActionInfoWithConf(QStringLiteral("ImageEdit.ActBarFlag.QuickSave"), QChar(0xE647),
                                      QT_TRANSLATE_NOOP("QObject", "Quick Save"), int(ActionQuickSave), area, 40),
            new BtnActionInfoWithConf(QStringLiteral("ImageEdit.ActBarFlag.CopyClose"), QChar(0xE607),
                                      QT_TRANSLATE_NOOP("QObject", "Copy and close"), int(ActionCopyClose), area,
                                      50),
        };
        QList<BtnActionInfo *> declared;
        for (BtnActionInfoWithConf *record : records) {
            record->initConf();
            declared.append(record);
        }
        return declared;
    }();
    return &list;
}

void ImageEditWindow::initOutputActions()
{
    auto *group = new BtnActionGroup(actionInfoList(), mActionsBar, BtnActionGroup::NoSelect, false);
    group->setParent(mActionsBar);
    connect(group, &BtnActionGroup::sigTriggered, this,
            [this](const QVariant &value) { onTriggered(value.toInt()); });
}

void ImageEditWindow::onTriggered(int actionId)
{
    switch (actionId) {
    case ActionTranslate:
        translateCurrentImage();
        break;
    case ActionCopyOcr:
        copyCurrentImageOcrText();
        break;
    case ActionOcrTable:
        recognizeCurrentImageTable();
        break;
    case ActionSave:
        saveWithDialog();
        break;
    case ActionQuickSave:
        quickSave();
        break;
    case ActionCopyClose:
        copyAndClose();
        break;
    default:
        break;
    }
}

void ImageEditWindow::saveWithDialog()
{
    const QImage image = renderSceneToImage();
    if (image.isNull()) {
        qWarning("[ImageEditWindow::initActionsBar] save image is null");
        showSaveFailure(tr("The image could not be rendered for saving"));
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) {
        qWarning("[ImageEditWindow::initActionsBar] convert save image to pixmap failed");
        showSaveFailure(tr("The image could not be rendered for saving"));
        return;
    }
    QPointer<ImageEditWindow> self(this);
    auto comeBack = [self] {
        if (!self)
            return;
        self->show();
        self->raise();
        self->activateWindow();
        self->adjustActionsBar();
    };
    if (gSet.appearanceSaveDialogStyle != 0) {
        SaveImageWithDialog(pixmapWriter(pixmap), pixmap, ZorPathVarFunc(), this,
                            [self, comeBack](bool saved, const QString &) {
                                if (saved && self)
                                    self->close();
                                else
                                    comeBack();
                            });
        return;
    }
    const QString path = SaveImageWithDialog(pixmapWriter(pixmap), pixmap, ZorPathVarFunc(), this);
    RunAfterSaveActions(path);
    if (!path.isEmpty() && self)
        self->close();
    else
        comeBack();
}

bool ImageEditWindow::quickSave()
{
    const QImage image = renderSceneToImage();
    if (image.isNull()) {
        qWarning("[ImageEditWindow::initActionsBar] quick save image is null");
        showSaveFailure(tr("The image could not be rendered for saving"));
        return false;
    }
    // A failed write is shown by the save itself; the window stays for another try.
    const QString path = DirectSavePixmap(image, gSet.saveQuickSave, gSet.saveQuickSaveWhenConflict,
                                          gSet.saveQuickSaveShowNotification, ZorPathVarFunc(),
                                          gSet.saveQuickSaveNotifAction);
    if (path.isEmpty())
        return false;
    RunAfterSaveActions(path);
    close();
    return true;
}

bool ImageEditWindow::copyToClipboard()
{
    const QImage image = renderSceneToImage();
    if (image.isNull()) {
        qWarning("[ImageEditWindow::initActionsBar] copy image is null");
        return false;
    }
    return ClipSetImage(image, nullptr, QString());
}

void ImageEditWindow::copyAndClose()
{
    if (copyToClipboard())
        close();
}

bool ImageEditWindow::saveToFile(const QString &path)
{
    const QImage image = renderSceneToImage();
    if (image.isNull()) {
        qWarning("[ImageEditWindow::saveToFile] render scene failed");
        return false;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) {
        qWarning("[ImageEditWindow::saveToFile] convert image to pixmap failed");
        return false;
    }
    if (!path.isEmpty()) {
        if (!pixmapWriter(pixmap)(path)) {
            qWarning().noquote() << "[ImageEditWindow::saveToFile] save image failed:"
                                 << ZorLogSanitizer::SafePathForLog(path);
            return false;
        }
        RunAfterSaveActions(path);
        return true;
    }
    const QString saved = SaveImageWithDialog(pixmapWriter(pixmap), pixmap, ZorPathVarFunc(), nullptr);
    RunAfterSaveActions(saved);
    return !saved.isEmpty();
}

void ImageEditWindow::translateCurrentImage()
{
    if (gSet.systemTranslationMode == 2) {
        const QImage image = renderSceneToImage();
        if (image.isNull()) {
            qWarning("[ImageEditWindow::translateCurrentImage] render scene failed");
            return;
        }
        QMimeData data;
        data.setImageData(QPixmap::fromImage(image));
        QPointer<QWidget> pin(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&data));
        if (pin)
            PinWindowRoute::instance()->translate(pin, true);
        return;
    }
    const QImage source = sourceImageForRecognition();
    if (source.isNull()) {
        qWarning("[ImageEditWindow::translateCurrentImage] source image is null");
        return;
    }
    if (!ZorTranslateDialog::validateImageForTranslation(source, this))
        return;
    ZorTranslateDialog::ImageParams params;
    params.image = source;
    params.targetLanguage = followSoftware(ZorTranslate::getTargetLanguage());
    params.fallbackLanguage = followSoftware(ZorTranslate::getFallbackLanguage());
    if (!ImageEditRoutes::instance()->openImageTranslation(params))
        qWarning("[ImageEditWindow::translateCurrentImage] image translation is not available; the editor stays open");
}

void ImageEditWindow::copyCurrentImageOcrText()
{
    copyImageOcrText(sourceImageForRecognition(), this, false);
}

bool ImageEditWindow::copyImageOcrText(const QImage &image, QWidget *parent, bool deferred)
{
    if (image.isNull()) {
        qWarning("[ImageEditWindow::copyImageOcrText] source image is null");
        return false;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(image.devicePixelRatio());
    const OcrConfirmedDialogParam param = CaptureOcrParam(pixmap, CaptureCopiesTextDirectly());
    if (deferred) {
        const QPointer<QWidget> guard(parent);
        const bool hadParent = parent != nullptr;
        QTimer::singleShot(0, qApp, [param, guard, hadParent] {
            if (hadParent && !guard) {
                qWarning("[ImageEditWindow::copyImageOcrText] Parent was destroyed before opening OCR dialog");
                return;
            }
            ImageEditRoutes::instance()->showOcrDialog(param, guard, [param](const ImageEditRoutes::OcrOutcome &o) {
                if (!param.directCopy && o.result == 1 && o.copyDirectlyNextTime)
                    clearScreenshotConfirmationFlag();
            });
        });
        return true;
    }
    const ImageEditRoutes::OcrOutcome outcome = ImageEditRoutes::instance()->runOcrDialog(param, parent);
    if (outcome.destroyed) {
        qWarning("[ImageEditWindow::copyImageOcrText] OCR dialog was destroyed with its parent");
        return false;
    }
    if (outcome.result != 1)
        return false;
    if (!param.directCopy && outcome.copyDirectlyNextTime)
        clearScreenshotConfirmationFlag();
    return true;
}

void ImageEditWindow::recognizeCurrentImageTable()
{
    const QImage source = sourceImageForRecognition();
    if (source.isNull()) {
        qWarning("[ImageEditWindow::recognizeCurrentImageTable] Source image is null");
        return;
    }
    if (!ZorTableRecDialog::validateImageForTableRecognition(source, this))
        return;
    ZorTableRecDialogParam param;
    param.image = source;
    param.recognize = true;
    ImageEditRoutes::instance()->openTableRecognition(param);
}
