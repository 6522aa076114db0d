// The capture's table action: the exported image goes to a table recognition
// window that outlives the capture.

#include "zorabstractshot.h"

#include "zortablerecdialog.h"
#include "zortrack.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

void ZorAbstractShot::pinImageAndOcrTable()
{
    const QPointer<QObject> shot(dynamic_cast<QObject *>(this));
    const bool watched = shot;
    const QPixmap pixmap = getExportPixmap(true);
    if (watched && !shot)
        return;
    const QString action = QStringLiteral("table_recognition");
    if (pixmap.isNull()) {
        ZorTrack::instance()->trackFailure(QStringLiteral("screenshot"), QStringLiteral("image_export_failed"), action);
        exitShot();
        return;
    }
    tryAutoSave(pixmap, SaveTypeOcr);
    if (watched && !shot)
        return;
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    if (ZorTableRecDialog::validateImageForTableRecognition(image, nullptr)) {
        QTimer::singleShot(0, qApp, [image] {
            ZorTableRecDialogParam param;
            param.image = image.copy();
            param.recognize = true;
            auto *dialog = new ZorTableRecDialog(param, nullptr);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
    } else {
        ZorTrack::instance()->trackFailure(QStringLiteral("screenshot"), QStringLiteral("image_not_supported"), action);
    }
    exitShot();
}
