#include "zortraydockwatch.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <qpa/qplatformnativeinterface.h>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

// Qt's X11 tray icon is a top-level widget of class QSystemTrayIconSys, the
// window the host embeds; none while the icon is hidden or on a D-Bus tray.
xcb_window_t iconWindow()
{
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("QSystemTrayIconSys"))
            return xcb_window_t(top->internalWinId());
    }
    return XCB_WINDOW_NONE;
}

} // namespace

ZorTrayDockWatch::ZorTrayDockWatch(QSystemTrayIcon *icon) : QObject(icon), m_icon(icon) {}

ZorTrayDockWatch::~ZorTrayDockWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void ZorTrayDockWatch::keepDocked(QSystemTrayIcon *icon)
{
    if (!icon || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QCoreApplication::instance()->installNativeEventFilter(new ZorTrayDockWatch(icon));
}

bool ZorTrayDockWatch::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case 0: {
        const auto *error = static_cast<const xcb_generic_error_t *>(message);
        return (m_lost != XCB_WINDOW_NONE && error->resource_id == m_lost)
               || (error->full_sequence > m_quietAfter && error->full_sequence < m_quietBefore);
    }
    case XCB_REPARENT_NOTIFY: {
        // The host takes the icon's window into its own: the window it may
        // destroy later. Qt may have let go of the window by then.
        const auto *reparented = static_cast<const xcb_reparent_notify_event_t *>(message);
        if (reparented->window == reparented->event && reparented->window == iconWindow())
            m_docked = reparented->window;
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroyed->window != destroyed->event || destroyed->window == XCB_WINDOW_NONE
            || destroyed->window != m_docked)
            return false;
        m_docked = XCB_WINDOW_NONE;
        m_lost = destroyed->window;
        // Outside the event's handling: the icon's widget goes with the window.
        QTimer::singleShot(0, this, &ZorTrayDockWatch::dockAgain);
        return false;
    }
    default:
        return false;
    }
}

void ZorTrayDockWatch::dockAgain()
{
    // Hidden, or closed and shown anew by the program itself meanwhile.
    const xcb_window_t now = iconWindow();
    if (!m_icon || !m_icon->isVisible() || (now != XCB_WINDOW_NONE && now != m_lost))
        return;
    qWarning("[ZorTrayDockWatch] the icon's window 0x%x was destroyed on the tray: docking the icon again",
             unsigned(m_lost));
    // A new widget, so a new window and a new request to the host. Closing
    // the old one frees what Qt made for it (its pictures went with the
    // window): those requests fail, and they lie between two markers.
    auto *connection = static_cast<xcb_connection_t *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration(QByteArrayLiteral("connection")));
    if (connection)
        m_quietAfter = xcb_no_operation(connection).sequence;
    m_icon->hide();
    if (connection) {
        m_quietBefore = xcb_no_operation(connection).sequence;
        xcb_flush(connection);
    }
    m_icon->show();
}
