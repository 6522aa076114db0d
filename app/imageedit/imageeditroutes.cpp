#include "imageeditroutes.h"

#include <QPointer>

namespace {
ImageEditRoutes *gRegistered = nullptr;
} // namespace

ImageEditRoutes::~ImageEditRoutes()
{
    if (gRegistered == this)
        gRegistered = nullptr;
}

ImageEditRoutes *ImageEditRoutes::instance()
{
    static ImageEditRoutes own;
    return gRegistered ? gRegistered : &own;
}

void ImageEditRoutes::setInstance(ImageEditRoutes *routes)
{
    gRegistered = routes;
}

ImageEditRoutes::OcrOutcome ImageEditRoutes::runOcrDialog(const OcrConfirmedDialogParam &param, QWidget *parent)
{
    OcrOutcome outcome;
    QPointer<OcrConfirmedDialog> dialog(CreateConfiguredOcrConfirmedDialog(param, parent));
    outcome.result = dialog->exec();
    if (!dialog) {
        outcome.destroyed = true;
        return outcome;
    }
    outcome.copyDirectlyNextTime = dialog->isDirectCopyOnNextTime();
    dialog->deleteLater();
    return outcome;
}

void ImageEditRoutes::showOcrDialog(const OcrConfirmedDialogParam &param, QWidget *parent,
                                    std::function<void(const OcrOutcome &)> finished)
{
    OcrConfirmedDialog *dialog = CreateConfiguredOcrConfirmedDialog(param, parent);
    if (param.directCopy) {
        QPointer<OcrConfirmedDialog> guard(dialog);
        OcrOutcome outcome;
        outcome.result = dialog->exec();
        outcome.destroyed = !guard;
        if (guard)
            guard->deleteLater();
        if (finished)
            finished(outcome);
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finished](int result) {
        OcrOutcome outcome;
        outcome.result = result;
        outcome.copyDirectlyNextTime = dialog->isDirectCopyOnNextTime();
        if (finished)
            finished(outcome);
    });
    dialog->show();
}

bool ImageEditRoutes::openImageTranslation(const ZorTranslateDialog::ImageParams &params)
{
    return ZorTranslateDialog::openImage(params);
}

void ImageEditRoutes::openTableRecognition(const ZorTableRecDialogParam &param)
{
    auto *dialog = new ZorTableRecDialog(param);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
