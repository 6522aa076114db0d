// The capture's formula action: the exported image goes to a formula
// recognition window that outlives the capture.

#include "zorabstractshot.h"
#include "zorcapturelibraries.h"

#include <zorformularecdialog.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

void ZorAbstractShot::latexRecognition()
{
    const QPointer<QObject> shot(dynamic_cast<QObject *>(this));
    const bool watched = shot;
    const QPixmap pixmap = getExportPixmap(true);
    if (watched && !shot)
        return;
    if (pixmap.isNull()) {
        exitShot();
        return;
    }
    tryAutoSave(pixmap, SaveTypeOcr);
    if (watched && !shot)
        return;
    const QImage image = pixmap.toImage();
    exitShot();
    QTimer::singleShot(100, qApp, [image] {
        if (!ZorFormulaRecLoaded())
            return;
        auto *dialog = new ZorFormulaRecDialog(ZorFormulaRecDialog::Params(), nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->recognize(image);
        dialog->show();
    });
}
