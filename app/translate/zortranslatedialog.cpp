#include "zortranslatedialog.h"

#include "zormsgbox.h"
#include "zorsettings.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

ZorTranslateDialog::TextOpener gTextOpener;
ZorTranslateDialog::ImageOpener gImageOpener;

bool warnMissing()
{
    static bool warned = false;
    if (!warned) {
        warned = true;
        qWarning() << "[ZorTranslateDialog::open] No translation window registered, nothing opened";
    }
    return false;
}

} // namespace

int ZorTranslate::getTranslateMode()
{
    return gSet.systemTranslationMode == 2 ? 2 : 1;
}

QString ZorTranslate::getFallbackLanguage()
{
    return gSet.systemEnableFallbackLanguage ? gSet.systemFallbackLanguage : QString();
}

QString ZorTranslate::getTargetLanguage()
{
    return gSet.systemTranslateLanguage;
}

void ZorTranslateDialog::registerOpeners(TextOpener text, ImageOpener image)
{
    gTextOpener = std::move(text);
    gImageOpener = std::move(image);
}

bool ZorTranslateDialog::openText(const TextParams &params)
{
    return gTextOpener ? gTextOpener(params) : warnMissing();
}

bool ZorTranslateDialog::openImage(const ImageParams &params)
{
    return gImageOpener ? gImageOpener(params) : warnMissing();
}

bool ZorTranslateDialog::validateImageForTranslation(const QImage &image, QWidget *parent)
{
    if (image.width() <= kMaxWidth && image.height() <= kMaxHeight)
        return true;
    ZorMsgBox::warning(parent, QCoreApplication::translate("ZorTranslateDialog", "Image Too Large"),
                       QCoreApplication::translate("ZorTranslateDialog",
                                                   "The image is too large to translate: at most %1 pixels wide "
                                                   "and %2 pixels high.")
                           .arg(kMaxWidth)
                           .arg(kMaxHeight));
    return false;
}
