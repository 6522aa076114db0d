#include "zormonitors.h"

#include "zoravailablearea_p.h"

#include "zorscreenmanager.h"
#include "zorscreenpick.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

QString ZorMonitorPlace::toText() const
{
    return QStringLiteral("%1;%2;%3").arg(monitor, QString::number(share.x(), 'f', 4), QString::number(share.y(), 'f', 4));
}

ZorMonitorPlace ZorMonitorPlace::fromText(const QString &text)
{
    // The name may hold the separator; the shares are the last two fields.
    const int second = text.lastIndexOf(QLatin1Char(';'));
    const int first = second > 0 ? text.lastIndexOf(QLatin1Char(';'), second - 1) : -1;
    if (first <= 0)
        return {};
    bool xOk = false;
    bool yOk = false;
    const double x = text.mid(first + 1, second - first - 1).toDouble(&xOk);
    const double y = text.mid(second + 1).toDouble(&yOk);
    if (!xOk || !yOk || !(x >= 0.0 && x <= 1.0) || !(y >= 0.0 && y <= 1.0))
        return {};
    return {text.left(first), QPointF(x, y)};
}

namespace {

// The room an area leaves a window of that size along one axis; none when
// it does not fit.
int room(int area, int window)
{
    return std::max(0, area - window);
}

QPoint keptInside(const QPoint &topLeft, const QSize &size, const QRect &area)
{
    return QPoint(std::max(area.left(), std::min(topLeft.x(), area.left() + room(area.width(), size.width()))),
                  std::max(area.top(), std::min(topLeft.y(), area.top() + room(area.height(), size.height()))));
}

} // namespace

namespace ZorMonitors {

QList<ZorMonitor> all()
{
    QList<ZorMonitor> monitors;
    if (ZorScreenManager::isInited()) {
        const ZorScreenManager *manager = ZorScreenManager::instance();
        const ZorScreen first = manager->primaryScreen();
        for (const ZorScreen &screen : manager->screenList()) {
            const ZorMonitor monitor{screen.name(), screen.geometry(), screen.availableGeometry()};
            // The primary one first, as Qt lists its screens.
            if (screen == first)
                monitors.prepend(monitor);
            else
                monitors.append(monitor);
        }
        return monitors;
    }
    if (QScreen *first = QGuiApplication::primaryScreen())
        monitors.append({first->name(), first->geometry(), zorAvailableInside(first)});
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            monitors.append({screen->name(), screen->geometry(), zorAvailableInside(screen)});
    }
    return monitors;
}

ZorMonitor at(const QPoint &point)
{
    const QList<ZorMonitor> monitors = all();
    for (const ZorMonitor &monitor : monitors) {
        if (monitor.geometry.contains(point))
            return monitor;
    }
    const ZorMonitor *best = nullptr;
    int bestDistance = 0;
    for (const ZorMonitor &monitor : monitors) {
        const QRect &g = monitor.geometry;
        const int distance = std::abs(qBound(g.left(), point.x(), g.right()) - point.x())
                             + std::abs(qBound(g.top(), point.y(), g.bottom()) - point.y());
        if (!best || distance < bestDistance) {
            best = &monitor;
            bestDistance = distance;
        }
    }
    return best ? *best : ZorMonitor();
}

ZorMonitor underPointer()
{
    return at(QCursor::pos());
}

ZorMonitor holdingMost(const QRect &rect)
{
    const QList<ZorMonitor> monitors = all();
    QList<QRect> areas;
    for (const ZorMonitor &monitor : monitors)
        areas << monitor.geometry;
    const int index = ZorAreaHoldingMost(areas, rect);
    return index >= 0 ? monitors.at(index) : ZorMonitor();
}

ZorMonitor primary()
{
    return all().value(0);
}

ZorMonitor named(const QString &name)
{
    for (const ZorMonitor &monitor : all()) {
        if (monitor.name == name)
            return monitor;
    }
    return ZorMonitor();
}

QPoint centredTopLeft(const QSize &size, const QRect &area)
{
    const QPoint centred(area.left() + (area.width() - size.width()) / 2,
                         area.top() + (area.height() - size.height()) / 2);
    return QPoint(std::max(area.left(), centred.x()), std::max(area.top(), centred.y()));
}

ZorMonitorPlace placeOf(const QRect &window)
{
    const ZorMonitor monitor = holdingMost(window);
    if (monitor.isNull())
        return {};
    const QRect area = monitor.available.isEmpty() ? monitor.geometry : monitor.available;
    const QPoint inside = keptInside(window.topLeft(), window.size(), area);
    const auto share = [](int offset, int room) { return room > 0 ? double(offset) / room : 0.0; };
    return {monitor.name, QPointF(share(inside.x() - area.left(), room(area.width(), window.width())),
                                  share(inside.y() - area.top(), room(area.height(), window.height())))};
}

bool topLeftAt(const ZorMonitorPlace &place, const QSize &size, QPoint *topLeft)
{
    const ZorMonitor monitor = place.isNull() ? ZorMonitor() : named(place.monitor);
    if (monitor.isNull())
        return false;
    const QRect area = monitor.available.isEmpty() ? monitor.geometry : monitor.available;
    if (topLeft)
        *topLeft = QPoint(area.left() + qRound(place.share.x() * room(area.width(), size.width())),
                          area.top() + qRound(place.share.y() * room(area.height(), size.height())));
    return true;
}

QPoint keptOnMonitor(const QPoint &topLeft, const QSize &size)
{
    const ZorMonitor monitor = holdingMost(QRect(topLeft, size));
    if (monitor.isNull())
        return topLeft;
    return keptInside(topLeft, size, monitor.available.isEmpty() ? monitor.geometry : monitor.available);
}

void setGeometryOnItsScreen(QWidget *window, const QRect &geometry)
{
    if (!window)
        return;
    window->winId();
    QWindow *handle = window->windowHandle();
    QScreen *screen = QGuiApplication::screenAt(geometry.center());
    if (handle && screen && handle->screen() != screen)
        handle->setScreen(screen);
    window->setGeometry(geometry);
    // A hidden window's native geometry follows only at its next show, at
    // the ratio it was created with.
    if (handle && handle->geometry() != geometry)
        handle->setGeometry(geometry);
}

void centreOnPointerMonitor(QWidget *window)
{
    if (!window)
        return;
    const QRect area = underPointer().available;
    if (area.isEmpty())
        return;
    // The window manager's frame counts once the window has one.
    const QSize frame = (window->frameGeometry().size() - window->size()).expandedTo(QSize(0, 0));
    const QSize size = window->size().boundedTo(area.size() - frame).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    window->move(centredTopLeft(size + frame, area));
}

} // namespace ZorMonitors
