#pragma once

// Elements of a running program found by their accessible names over the
// accessibility bus: end-to-end tests click the buttons a user sees without
// knowing the layout. Call startRegistry() first and stopRegistry() last
// (once per test run).

#include "zorcapturedesktop_x11.h"
#include "zortesttime.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QRect>
#include <QString>

#include <atspi/atspi.h>

#include <functional>

namespace ZorAtspi {

using ZorCaptureDesktop::waitWithEvents;

struct Found
{
    QRect rect;
    QString name;
    bool found = false;
};

// Whether an element is shown now.
inline bool isShowing(AtspiAccessible *node)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(node);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states)
        g_object_unref(states);
    return showing;
}

// An element's area on the screen; empty when it has none.
inline QRect extentsOf(AtspiAccessible *node)
{
    QRect rect;
    AtspiComponent *component = atspi_accessible_get_component_iface(node);
    if (!component)
        return rect;
    AtspiRect *extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    if (extents) {
        rect = QRect(extents->x, extents->y, extents->width, extents->height);
        g_free(extents);
    }
    g_object_unref(component);
    return rect;
}

// Depth-first through one application's tree: the first showing element
// with an area whose name matches, with a reference the caller drops; null
// when there is none.
inline AtspiAccessible *findNodeIn(AtspiAccessible *node, const std::function<bool(const QString &)> &matches,
                                   int depth)
{
    if (!node || depth > 40)
        return nullptr;
    gchar *own = atspi_accessible_get_name(node, nullptr);
    const bool named = own && matches(QString::fromUtf8(own));
    g_free(own);
    if (named && isShowing(node) && !extentsOf(node).isEmpty())
        return static_cast<AtspiAccessible *>(g_object_ref(node));
    const int count = atspi_accessible_get_child_count(node, nullptr);
    AtspiAccessible *found = nullptr;
    for (int i = 0; i < count && !found; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
        found = findNodeIn(child, matches, depth + 1);
        if (child)
            g_object_unref(child);
    }
    return found;
}

// The first showing element whose name matches.
inline Found findIn(AtspiAccessible *node, const std::function<bool(const QString &)> &matches, int depth)
{
    Found result;
    AtspiAccessible *found = findNodeIn(node, matches, depth);
    if (!found)
        return result;
    gchar *name = atspi_accessible_get_name(found, nullptr);
    result.name = QString::fromUtf8(name ? name : "");
    g_free(name);
    result.rect = extentsOf(found);
    result.found = true;
    g_object_unref(found);
    return result;
}

// The showing element of a role that comes last before `node` among its
// parent's children: a control without a name of its own (a bare radio
// button) found by the named one beside it.
inline Found findBefore(AtspiAccessible *node, AtspiRole role)
{
    Found result;
    AtspiAccessible *parent = atspi_accessible_get_parent(node, nullptr);
    if (!parent)
        return result;
    for (int i = atspi_accessible_get_index_in_parent(node, nullptr) - 1; i >= 0 && !result.found; --i) {
        AtspiAccessible *sibling = atspi_accessible_get_child_at_index(parent, i, nullptr);
        if (!sibling)
            continue;
        if (atspi_accessible_get_role(sibling, nullptr) == role && isShowing(sibling)) {
            result.rect = extentsOf(sibling);
            result.found = !result.rect.isEmpty();
        }
        g_object_unref(sibling);
    }
    g_object_unref(parent);
    return result;
}

// Starts the accessibility bus and its registry, waits until the registry
// answers, and puts the bus address on the root window as a desktop
// session's bus launcher does. Qt 5.15 reads it there while it starts;
// asked over the session bus instead, the answer may come after Qt has
// already tried to register, and the program then never appears on the
// bus. False when there is no accessibility bus.
inline bool startRegistry(const QByteArray &display)
{
    if (atspi_init() < 0)
        return false;
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return false;
    GError *error = nullptr;
    atspi_accessible_get_child_count(desktop, &error);
    const bool answered = !error;
    g_clear_error(&error);
    g_object_unref(desktop);
    if (!answered)
        return false;
    bool ok = false;
    const QString address = QString::fromUtf8(
        ZorCaptureDesktop::run(display, QStringLiteral("dbus-send"),
                               {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                                QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus.GetAddress")},
                               &ok)
            .trimmed());
    if (!ok || address.isEmpty())
        return false;
    ZorCaptureDesktop::run(display, QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("AT_SPI_BUS"),
                            QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("AT_SPI_BUS"), address},
                           &ok);
    return ok;
}

// Takes the bus address off the root window again, so the tests after
// this one start their programs without the accessibility bus.
inline void stopRegistry(const QByteArray &display)
{
    ZorCaptureDesktop::run(display, QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("AT_SPI_BUS")});
    atspi_exit();
}

// What `look` finds in the tree of the program whose process is pid,
// looked again until it finds something.
inline Found findInProgram(qint64 pid, const std::function<Found(AtspiAccessible *)> &look, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < zorTestCeiling(timeoutMs)) {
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
                found = look(app);
            }
            g_object_unref(app);
            if (found.found) {
                g_object_unref(desktop);
                return found;
            }
        }
        if (desktop)
            g_object_unref(desktop);
        waitWithEvents(200);
    }
    return Found();
}

// The showing element whose name matches in the program whose process is
// pid, looked up again until it appears.
inline Found findMatching(qint64 pid, const std::function<bool(const QString &)> &matches, int timeoutMs = 20000)
{
    return findInProgram(pid, [&matches](AtspiAccessible *app) { return findIn(app, matches, 0); }, timeoutMs);
}

// The showing element of a role last before the one named `name` among
// their parent's children, in the program whose process is pid.
inline QRect findBeforeElement(qint64 pid, const QString &name, AtspiRole role, int timeoutMs = 20000)
{
    const auto look = [&name, role](AtspiAccessible *app) {
        Found found;
        AtspiAccessible *named = findNodeIn(app, [&name](const QString &own) { return own == name; }, 0);
        if (named) {
            found = findBefore(named, role);
            g_object_unref(named);
        }
        return found;
    };
    return findInProgram(pid, look, timeoutMs).rect;
}

// The screen rectangle of the showing element of that name.
inline QRect findElement(qint64 pid, const QString &name, int timeoutMs = 20000)
{
    return findMatching(pid, [&name](const QString &own) { return own == name; }, timeoutMs).rect;
}

// The names of every showing element of the program whose process is pid,
// windows' titles among them, in the tree's order: what a user can read on
// its windows now.
inline QStringList showingNames(qint64 pid)
{
    QStringList names;
    // From the application (itself never showing) down.
    std::function<void(AtspiAccessible *, int)> walk = [&](AtspiAccessible *node, int depth) {
        if (depth > 40 || (depth > 0 && !isShowing(node)))
            return;
        gchar *own = atspi_accessible_get_name(node, nullptr);
        if (own && *own)
            names << QString::fromUtf8(own);
        g_free(own);
        const int count = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i < count; ++i) {
            AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
            if (child) {
                walk(child, depth + 1);
                g_object_unref(child);
            }
        }
    };
    const auto look = [&walk](AtspiAccessible *app) {
        walk(app, 0);
        Found looked;
        looked.found = true;
        return looked;
    };
    findInProgram(pid, look, 5000);
    return names;
}

// For a failure message: every application on the accessibility bus with
// its process and how long it took to answer, and the names of the
// top-level windows of the program whose process is pid.
inline QString describeApplications(qint64 pid)
{
    QStringList parts;
    AtspiAccessible *desktop = atspi_get_desktop(0);
    const int apps = desktop ? atspi_accessible_get_child_count(desktop, nullptr) : 0;
    for (int i = 0; i < apps; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        QElapsedTimer answered;
        answered.start();
        const guint appPid = atspi_accessible_get_process_id(app, nullptr);
        gchar *name = atspi_accessible_get_name(app, nullptr);
        QString part = QStringLiteral("%1(%2, %3 ms)").arg(QString::fromUtf8(name ? name : "?")).arg(appPid).arg(answered.elapsed());
        g_free(name);
        if (appPid == guint(pid)) {
            atspi_accessible_clear_cache(app);
            QStringList windows;
            const int count = atspi_accessible_get_child_count(app, nullptr);
            for (int w = 0; w < count; ++w) {
                AtspiAccessible *window = atspi_accessible_get_child_at_index(app, w, nullptr);
                gchar *title = window ? atspi_accessible_get_name(window, nullptr) : nullptr;
                windows << QStringLiteral("'%1'").arg(QString::fromUtf8(title ? title : ""));
                g_free(title);
                if (window)
                    g_object_unref(window);
            }
            part += QStringLiteral(" windows ") + windows.join(QLatin1Char(' '));
        }
        parts << part;
        g_object_unref(app);
    }
    if (desktop)
        g_object_unref(desktop);
    return QStringLiteral("accessible apps: ") + parts.join(QStringLiteral("; "));
}

// A left click at a screen point, as the user's pointer would make it.
inline void click(const QByteArray &display, const QPoint &point)
{
    ZorCaptureDesktop::run(display, QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace ZorAtspi
