#pragma once

// Elements of a running program found by their accessible names over the
// accessibility bus: end-to-end tests click the buttons a user sees without
// knowing the layout. Call atspi_init() first (once per test run).

#include "zorcapturedesktop_x11.h"

#include <QElapsedTimer>
#include <QRect>
#include <QString>

#include <atspi/atspi.h>

namespace ZorAtspi {

using ZorCaptureDesktop::waitWithEvents;

struct Found
{
    QRect rect;
    bool found = false;
};

// Depth-first through one application's tree: the first showing element
// with that name.
inline Found findIn(AtspiAccessible *node, const QString &name, int depth)
{
    Found result;
    if (!node || depth > 40)
        return result;
    gchar *own = atspi_accessible_get_name(node, nullptr);
    const bool named = own && QString::fromUtf8(own) == name;
    g_free(own);
    if (named) {
        AtspiStateSet *states = atspi_accessible_get_state_set(node);
        const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states)
            g_object_unref(states);
        AtspiComponent *component = atspi_accessible_get_component_iface(node);
        if (showing && component) {
            AtspiRect *extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
            if (extents) {
                result.rect = QRect(extents->x, extents->y, extents->width, extents->height);
                result.found = extents->width > 0 && extents->height > 0;
                g_free(extents);
            }
        }
        if (component)
            g_object_unref(component);
        if (result.found)
            return result;
    }
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count && !result.found; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
        result = findIn(child, name, depth + 1);
        if (child)
            g_object_unref(child);
    }
    return result;
}

// The screen rectangle of the showing element of that name in the program
// whose process is pid, looked up again until it appears.
inline QRect findElement(qint64 pid, const QString &name, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        AtspiAccessible *desktop = atspi_get_desktop(0);
        const int apps = desktop ? atspi_accessible_get_child_count(desktop, nullptr) : 0;
        for (int i = 0; i < apps; ++i) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app)
                continue;
            Found found;
            if (atspi_accessible_get_process_id(app, nullptr) == guint(pid)) {
                // Windows the program opened since the last look are missing
                // from a cached tree.
                atspi_accessible_clear_cache(app);
                found = findIn(app, name, 0);
            }
            g_object_unref(app);
            if (found.found) {
                g_object_unref(desktop);
                return found.rect;
            }
        }
        if (desktop)
            g_object_unref(desktop);
        waitWithEvents(200);
    }
    return QRect();
}

// A left click at a screen point, as the user's pointer would make it.
inline void click(const QByteArray &display, const QPoint &point)
{
    ZorCaptureDesktop::run(display, QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace ZorAtspi
