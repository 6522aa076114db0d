#include "zortranslatedialog.h"

#include "zormsgbox.h"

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

QString ZorTranslateDialog::imageSizeProblem(const QSize &size)
{
    // Height first: an image too large both ways reports its height.
    if (size.height() > kMaxHeight)
        return QCoreApplication::translate("ZorTranslateDialog",
                                           "The current image is over %1 pixels high and cannot be translated.")
            .arg(kMaxHeight);
    if (size.width() > kMaxWidth)
        return QCoreApplication::translate("ZorTranslateDialog",
                                           "The current image is over %1 pixels wide and cannot be translated.")
            .arg(kMaxWidth);
    return QString();
}

bool ZorTranslateDialog::validateImageForTranslation(const QImage &image, QWidget *parent)
{
    const QString problem = imageSizeProblem(image.size());
    if (problem.isEmpty())
        return true;
    ZorMsgBox::warning(parent, QCoreApplication::translate("ZorTranslateDialog", "Image Too Large"), problem);
    return false;
}
