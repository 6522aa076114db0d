#include "zorscreen.h"

#include "zorscreenbackend_p.h"

ZorScreen::ZorScreen() = default;
ZorScreen::ZorScreen(std::shared_ptr<ZorScreenBackend> backend) : d(std::move(backend)) {}
ZorScreen::~ZorScreen() = default;
ZorScreen::ZorScreen(const ZorScreen &) = default;
ZorScreen &ZorScreen::operator=(const ZorScreen &) = default;

QString ZorScreen::name() const { return d ? d->name : QString(); }
QString ZorScreen::adapterName() const { return d ? d->adapterName : QString(); }
QRect ZorScreen::geometry() const { return d ? d->geometry : QRect(); }
QRect ZorScreen::availableGeometry() const { return d ? d->availableGeometry : QRect(); }
QRect ZorScreen::deviceGeometry() const { return d ? d->deviceGeometry : QRect(); }
QRectF ZorScreen::exactGeometry() const
{
    if (!d)
        return QRectF();
    return d->exactGeometry.isNull() ? QRectF(d->geometry) : d->exactGeometry;
}

QRect ZorScreen::coveringGeometry() const
{
    // A hair of rounding in the fractions does not make a point more.
    const QRectF exact = exactGeometry().adjusted(1e-6, 1e-6, -1e-6, -1e-6);
    return exact.isEmpty() ? QRect() : exact.toAlignedRect();
}
bool ZorScreen::isPrimary() const { return d && d->isPrimary; }

QImage ZorScreenBackend::grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *channel)
{
    const qreal ratio = geometry.width() > 0 ? qreal(deviceGeometry.width()) / geometry.width() : 1.0;
    const QRect points = QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
                                pixels.height() / ratio).toAlignedRect();
    const QImage image = grabWindowImage(points.x(), points.y(), points.width(), points.height(), channel);
    if (image.isNull())
        return image;
    const QPoint offset(qRound(points.x() * ratio), qRound(points.y() * ratio));
    QImage part = image.copy(pixels.translated(-offset));
    part.setDevicePixelRatio(ratio);
    return part;
}

QString zorRectText(const QRect &rect)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(rect.left()).arg(rect.top()).arg(rect.width()).arg(rect.height());
}

QString ZorScreen::toString() const
{
    return QStringLiteral("%1(%2): %3\n    Geo: %4\n    AvailGeo: %5")
        .arg(name(), adapterName(), isPrimary() ? QStringLiteral("Primary") : QString(), zorRectText(geometry()),
             zorRectText(availableGeometry()));
}

QImage ZorScreen::grabWindowImage(int x, int y, int width, int height) const
{
    return d ? d->grabWindowImage(x, y, width, height) : QImage();
}

QImage ZorScreen::grabWindowImage(int x, int y, int width, int height, ZorScreenGrabChannel *channel) const
{
    return d ? d->grabWindowImage(x, y, width, height, channel) : QImage();
}

QImage ZorScreen::grabDeviceImage(const QRect &pixels, ZorScreenGrabChannel *channel) const
{
    return d ? d->grabDeviceImage(pixels, channel) : QImage();
}

std::unique_ptr<ZorScreenGrabChannel> ZorScreen::openChannel() const
{
    return d ? d->openChannel() : nullptr;
}

void ZorScreen::prepareGrab() const
{
    if (d)
        d->prepareGrab();
}

void ZorScreen::mapGrabAhead() const
{
    if (d)
        d->mapGrabAhead();
}

void ZorScreen::releaseGrab() const
{
    if (d)
        d->releaseGrab();
}

QPixmap ZorScreen::grabWindow(int x, int y, int width, int height) const
{
    QImage image = grabWindowImage(x, y, width, height);
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(std::move(image)); // keeps the device pixel ratio
}

QDebug operator<<(QDebug debug, const ZorScreen &screen)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << screen.name() << "(" << screen.adapterName() << "): " << (screen.isPrimary() ? "Primary" : "")
                    << "\n    Geometry: " << screen.geometry() << "\n    AvailableGeometry: "
                    << screen.availableGeometry();
    return debug;
}
