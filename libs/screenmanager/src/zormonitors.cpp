#include "zormonitors.h"

#include "zorscreenmanager.h"
#include "zorscreenpick.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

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
        monitors.append({first->name(), first->geometry(), first->availableGeometry()});
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            monitors.append({screen->name(), screen->geometry(), screen->availableGeometry()});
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
