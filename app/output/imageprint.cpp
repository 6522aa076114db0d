#include "imageprint.h"

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"
#include "zorwindowlevel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <algorithm>

// Qt's printing is loaded with the first print (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(Qt5PrintSupport);

namespace {

bool runPrintDialog(QPrinter *printer, const QString &title, QWidget *parent, const ZorPrintDialogShower &showDialog)
{
    QPrintDialog dialog(printer, parent);
    dialog.setWindowModality(Qt::WindowModal);
    SetWindowTopmost(&dialog, true, ZorWindowType::Dialog);
    dialog.setWindowTitle(title);
    if (showDialog)
        QTimer::singleShot(0, &dialog, [&dialog, showDialog] { showDialog(&dialog); });
    return dialog.exec() == QDialog::Accepted;
}

// Empty: the print dialog itself.
ZorPrintDialogRunner &printDialogRunner()
{
    static ZorPrintDialogRunner runner;
    return runner;
}

} // namespace

ImagePrintPlacement PlaceImageOnPage(const QSize &image, double pixelRatio, int printerDpi, const QSize &paintRect)
{
    constexpr double kScreenDpi = 96.0;
    const double ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    const double toPrinter = printerDpi > 0 ? printerDpi / (kScreenDpi * ratio) : 1.0;
    QSizeF natural(image.width() * toPrinter, image.height() * toPrinter);
    if (natural.width() > paintRect.width() || natural.height() > paintRect.height())
        natural.scale(paintRect, Qt::KeepAspectRatio);
    const QSize size(std::max(1, qRound(natural.width())), std::max(1, qRound(natural.height())));
    return {size, QPoint((paintRect.width() - size.width()) / 2, (paintRect.height() - size.height()) / 2)};
}

void SetPrintDialogRunner(ZorPrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

bool PrintImage(QPixmap pixmap, const QString &title, QWidget *parent, ZorPrintDialogShower showDialog)
{
    if (!ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(Qt5PrintSupport)},
                                   QCoreApplication::translate("ImagePrint", "Printing"),
                                   QStringLiteral("Qt Print Support")))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    const ZorPrintDialogRunner &runner = printDialogRunner();
    if (!(runner ? runner(&printer, title, parent) : runPrintDialog(&printer, title, parent, showDialog)))
        return false;
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const double ratio = pixmap.devicePixelRatio();
    pixmap.setDevicePixelRatio(1.0);
    const ImagePrintPlacement place = PlaceImageOnPage(pixmap.size(), ratio, printer.resolution(), paint.size());
    QPainter painter(&printer);
    // Enlarged by the printer: the page's own pixels come from the picture's,
    // smoothed only where it is shrunk.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, place.size.width() < pixmap.width());
    painter.drawPixmap(QRect(place.topLeft, place.size), pixmap);
    painter.end();
    return true;
}
