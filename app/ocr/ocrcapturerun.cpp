#include "ocrcapturerun.h"

#include "zorsettings.h"

#include <confstorage.h>

#include <QPixmap>

namespace {
constexpr int kScreenshotFlag = 1;
const QString kConfirmationSetting = QStringLiteral("System.Text Recognition.CopyTextConfirmation");
} // namespace

OcrConfirmedDialogParam CaptureOcrParam(const QPixmap &image, bool directCopy)
{
    OcrConfirmedDialogParam param;
    param.image = image.toImage();
    param.image.setDevicePixelRatio(image.devicePixelRatio());
    param.languageCode = getOcrLanguageInfo().languageCode;
    param.showLanguage = true;
    param.directCopy = directCopy;
    param.layoutType = gSet.systemOcrLayout;
    param.punctuationType = gSet.systemPunctuationProcessing;
    return param;
}

bool CaptureCopiesTextDirectly()
{
    return !(gSet.systemCopyTextConfirmation & kScreenshotFlag);
}

void RunCaptureOcrDialog(const OcrConfirmedDialogParam &param)
{
    OcrConfirmedDialog *dialog = CreateConfiguredOcrConfirmedDialog(param, nullptr);
    if (param.directCopy) {
        dialog->exec();
        dialog->deleteLater();
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        if (dialog->isDirectCopyOnNextTime())
            ConfStorage::instance()->set<int>(kConfirmationSetting,
                                              gSet.systemCopyTextConfirmation & ~kScreenshotFlag);
    });
    dialog->show();
}
