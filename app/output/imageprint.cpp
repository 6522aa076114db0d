#include "imageprint.h"

#include "zorwindowlevel.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <algorithm>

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

ImagePrintPlacement PlaceImageOnPage(const QSize &image, const QSize &paintRect)
{
    QSize size = image;
    if (image.width() > paintRect.width() || image.height() > paintRect.height()) {
        const double factor = std::min(double(paintRect.width()) / image.width(),
                                       double(paintRect.height()) / image.height());
        size = QSize(qRound(image.width() * factor), qRound(image.height() * factor));
    }
    return {size, QPoint((paintRect.width() - size.width()) / 2, (paintRect.height() - size.height()) / 2)};
}

void SetPrintDialogRunner(ZorPrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

bool PrintImage(QPixmap pixmap, const QString &title, QWidget *parent, ZorPrintDialogShower showDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    const ZorPrintDialogRunner &runner = printDialogRunner();
    if (!(runner ? runner(&printer, title, parent) : runPrintDialog(&printer, title, parent, showDialog)))
        return false;
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    pixmap.setDevicePixelRatio(1.0);
    const ImagePrintPlacement place = PlaceImageOnPage(pixmap.size(), paint.size());
    if (place.size != pixmap.size())
        pixmap = pixmap.scaled(place.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&printer);
    painter.drawPixmap(place.topLeft, pixmap);
    painter.end();
    return true;
}
