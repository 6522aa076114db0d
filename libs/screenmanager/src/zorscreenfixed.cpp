#include "zorscreenfixed_p.h"

#include <QMutex>

namespace {

QMutex &fixedMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<ZorFixedScreen> &fixedScreens()
{
    static QList<ZorFixedScreen> screens;
    return screens;
}

std::function<void(const QRect &)> &grabObserver()
{
    static std::function<void(const QRect &)> observer;
    return observer;
}

} // namespace

void zorSetFixedScreenGrabObserver(std::function<void(const QRect &)> observer)
{
    QMutexLocker lock(&fixedMutex());
    grabObserver() = std::move(observer);
}

void zorSetFixedScreens(const QList<ZorFixedScreen> &screens)
{
    QMutexLocker lock(&fixedMutex());
    fixedScreens() = screens;
}

ZorScreenFixed::ZorScreenFixed(const ZorFixedScreen &screen) : m_picture(screen.picture)
{
    name = screen.name;
    adapterName = QStringLiteral("Zorbel Fixed Adapter");
    geometry = screen.geometry;
    deviceGeometry = QRect(geometry.topLeft(), screen.picture.size());
    availableGeometry = screen.geometry;
    isPrimary = screen.isPrimary;
}

QList<std::shared_ptr<ZorScreenBackend>> ZorScreenFixed::enumScreens()
{
    QMutexLocker lock(&fixedMutex());
    QList<std::shared_ptr<ZorScreenBackend>> list;
    for (const ZorFixedScreen &screen : fixedScreens())
        list << std::make_shared<ZorScreenFixed>(screen);
    return list;
}

QImage ZorScreenFixed::grabWindowImage(int x, int y, int width, int height)
{
    // Logical points to the picture's pixels.
    const qreal ratio = m_picture.devicePixelRatio();
    if (width < 1 || height < 1)
        return grabDeviceImage(QRect(QPoint(0, 0), m_picture.size()), nullptr);
    return grabDeviceImage(QRect(qRound(x * ratio), qRound(y * ratio), qRound(width * ratio), qRound(height * ratio)),
                           nullptr);
}

QImage ZorScreenFixed::grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *)
{
    std::function<void(const QRect &)> observer;
    {
        QMutexLocker lock(&fixedMutex());
        observer = grabObserver();
    }
    if (observer)
        observer(pixels.translated(deviceGeometry.topLeft()));
    if (pixels == QRect(QPoint(0, 0), m_picture.size()))
        return m_picture;
    if (!QRect(QPoint(0, 0), m_picture.size()).contains(pixels))
        return QImage();
    QImage part = m_picture.copy(pixels);
    part.setDevicePixelRatio(m_picture.devicePixelRatio());
    return part;
}
