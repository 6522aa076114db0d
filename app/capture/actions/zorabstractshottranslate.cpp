// The capture's Translate action: the translation laid over a new pin
// ("Image to Image"), or the translation window on the exported image
// ("Image to Text"), which outlives the capture.

#include "zorabstractshot.h"

#include "pinwindowroute.h"
#include "zorsettings.h"
#include "zortrack.h"
#include "zortranslate.h"
#include "zortranslatedialog.h"

#include <QApplication>
#include <QPointer>

namespace {

constexpr int kImageToImage = 2;

QString resolveFollowSoftware(const QString &language)
{
    return language == QLatin1String("follow_software") ? qApp->property("AppLanguage").toString() : language;
}

} // namespace

void ZorAbstractShot::pinImageAndTranslate()
{
    const QPointer<QObject> shot(dynamic_cast<QObject *>(this));
    const bool watched = shot;
    const QPixmap pixmap = getExportPixmap(true);
    if (watched && !shot)
        return;
    if (pixmap.isNull()) {
        ZorTrack::instance()->trackFailure(QStringLiteral("screenshot"), QStringLiteral("image_export_failed"),
                                           QStringLiteral("translate"));
        exitShot();
        return;
    }
    tryAutoSave(pixmap, SaveTypeTranslate);
    if (watched && !shot)
        return;
    if (gSet.systemTranslationMode == kImageToImage) {
        if (QWidget *pin = pinToScreen())
            PinWindowRoute::instance()->translate(pin, true);
        return;
    }
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    // Too large: the check has told the user; the capture stays open.
    if (!ZorTranslateDialog::validateImageForTranslation(image, nullptr)) {
        ZorTrack::instance()->trackFailure(QStringLiteral("screenshot"), QStringLiteral("image_not_supported"),
                                           QStringLiteral("translate"));
        return;
    }
    ZorTranslateDialog::ImageParams params;
    params.image = image;
    params.targetLanguage = resolveFollowSoftware(gSet.systemTranslateLanguage);
    params.fallbackLanguage = resolveFollowSoftware(ZorTranslate::getFallbackLanguage());
    ZorTranslateDialog::openImage(params);
    exitShot();
}
