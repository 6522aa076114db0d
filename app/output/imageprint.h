#pragma once

// Printing a capture or a pin: one page, the image at its own size (its
// pixels at the screen's 96 dpi times its pixel ratio), centred in the page's
// paint rectangle and shrunk to fit it when larger.

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

struct ImagePrintPlacement {
    QSize size;     // printed size in printer pixels
    QPoint topLeft; // inside the paint rectangle
};
// `image` in pixels of `pixelRatio` device pixels per screen point, on a
// printer of `printerDpi` dots per inch whose paint rectangle is `paintRect`.
ImagePrintPlacement PlaceImageOnPage(const QSize &image, double pixelRatio, int printerDpi, const QSize &paintRect);

// Asks the user about printer; true to print. The program's runner is the
// platform print dialog, raised above our topmost windows.
using ZorPrintDialogRunner = std::function<bool(QPrinter *printer, const QString &title, QWidget *parent)>;
// An empty runner brings the print dialog back.
void SetPrintDialogRunner(ZorPrintDialogRunner runner);

// Shows the print dialog once it is open; a capture puts it above its own
// windows, which bypass the window manager and would cover it.
using ZorPrintDialogShower = std::function<void(QWidget *dialog)>;

// True when the user confirmed the dialog (and the page was printed).
bool PrintImage(QPixmap pixmap, const QString &title, QWidget *parent, ZorPrintDialogShower showDialog = {});
