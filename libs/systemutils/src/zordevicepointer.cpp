#include "zordevicepointer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QRectF>
#include <QScreen>

#include <cmath>
#include <limits>

namespace {

struct ScreenMapping
{
    QPointF origin; // the device and the logical top-left corner alike
    qreal ratio = 1.0;
    QRectF logical;
    QRectF device;
};

ScreenMapping mappingOf(const QScreen *screen)
{
    ScreenMapping m;
    const QRect geometry = screen->geometry();
    m.ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    m.origin = QPointF(geometry.topLeft());
    const QSizeF device(std::round(geometry.width() * m.ratio), std::round(geometry.height() * m.ratio));
    m.device = QRectF(m.origin, device);
    m.logical = QRectF(m.origin, device / m.ratio);
    return m;
}

double distanceTo(const QRectF &r, const QPointF &p)
{
    const double dx = p.x() < r.left() ? r.left() - p.x() : std::max(0.0, p.x() - r.right());
    const double dy = p.y() < r.top() ? r.top() - p.y() : std::max(0.0, p.y() - r.bottom());
    return dx * dx + dy * dy;
}

// The screen whose logical (or device) rectangle holds the point, else the
// nearest; none without screens.
bool mappingAt(const QPointF &point, bool byDevice, ScreenMapping *found)
{
    double best = std::numeric_limits<double>::max();
    bool any = false;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const ScreenMapping m = mappingOf(screen);
        const QRectF r = byDevice ? m.device : m.logical;
        // Half-open, as pixels are: a point on the right edge is the next screen's.
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom()) {
            *found = m;
            return true;
        }
        const double d = distanceTo(r, point);
        if (d < best) {
            best = d;
            *found = m;
            any = true;
        }
    }
    return any;
}

} // namespace

QPoint zorDevicePointerFromGlobal(const QPointF &global)
{
    ScreenMapping m;
    if (!mappingAt(global, false, &m))
        return QPoint(int(std::lround(global.x())), int(std::lround(global.y())));
    const QPointF device = m.origin + (global - m.origin) * m.ratio;
    return QPoint(int(std::lround(device.x())), int(std::lround(device.y())));
}

QPoint zorDevicePointerOf(const QMouseEvent *event)
{
    return zorDevicePointerFromGlobal(event->screenPos());
}

QPointF zorGlobalOfDevicePointer(const QPoint &device)
{
    ScreenMapping m;
    if (!mappingAt(QPointF(device), true, &m))
        return QPointF(device);
    return m.origin + (QPointF(device) - m.origin) / m.ratio;
}

QPointF zorPickPointOfDevicePointer(const QPoint &device)
{
    ScreenMapping m;
    if (!mappingAt(QPointF(device), true, &m))
        return QPointF(device);
    const QPointF corner = m.origin + (QPointF(device) - m.origin) / m.ratio;
    // The screen's whole points end where its device pixels do, rounded up.
    const auto onScreen = [](qreal value, qreal edge) {
        const qreal last = std::ceil(edge - 1e-9) - 1;
        return std::lround(value) > last ? last + 0.49 : value;
    };
    return QPointF(onScreen(corner.x(), m.logical.right()), onScreen(corner.y(), m.logical.bottom()));
}
