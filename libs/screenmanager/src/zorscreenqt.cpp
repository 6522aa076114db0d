#include "zorscreenqt_p.h"

#include "zoravailablearea_p.h"

#include "screencaptureprotection.h"
#include "zorscreen.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPixmap>

ZorScreenQt::ZorScreenQt(QScreen *screen) : m_screen(screen)
{
    name = screen->name();
    adapterName = QStringLiteral("Zorbel Default Adapter");
    geometry = screen->geometry();
    deviceGeometry = QRect(geometry.topLeft(), geometry.size() * screen->devicePixelRatio());
    availableGeometry = zorAvailableInside(screen);
    isPrimary = screen == QGuiApplication::primaryScreen();
}

QList<std::shared_ptr<ZorScreenBackend>> ZorScreenQt::enumScreens()
{
    QList<std::shared_ptr<ZorScreenBackend>> list;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return list;
    for (QScreen *screen : QGuiApplication::screens())
        list << std::make_shared<ZorScreenQt>(screen);
    return list;
}

QImage ZorScreenQt::grabWindowImage(int x, int y, int width, int height)
{
    ZorCaptureScope scope(ScreenCaptureProtection::Capture, "ZorScreenQt::grabWindowImage");
    if (!scope.granted())
        return QImage();
    qInfo().noquote() << "[ZorScreenQt::grabWindowImage] Qt image capture started screenGeometry=" << zorRectText(geometry)
                      << "region=" << zorRectText(QRect(x, y, width, height));
    QImage image;
    if (m_screen)
        image = m_screen->grabWindow(0, x, y, width, height).toImage();
    scope.setSuccess(!image.isNull());
    if (!ScreenCaptureProtection::instance()->isAvailable())
        return QImage();
    qInfo().noquote() << "[ZorScreenQt::grabWindowImage] Qt image capture finished imageSize=" << image.width() << "x"
                      << image.height() << "isNull=" << (image.isNull() ? "true" : "false");
    return image;
}
