#include "zortraypaintwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>

ZorTrayPaintWatch::ZorTrayPaintWatch(QObject *context, std::function<void()> then)
    : QObject(context), m_then(std::move(then))
{
}

void ZorTrayPaintWatch::whenPainted(QSystemTrayIcon *icon, QObject *context, std::function<void()> then,
                                    int longestWaitMs)
{
    auto *watch = new ZorTrayPaintWatch(context, std::move(then));
    const bool painted = icon && icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    if (painted)
        QCoreApplication::instance()->installEventFilter(watch);
    QTimer::singleShot(painted ? longestWaitMs : 0, watch, &ZorTrayPaintWatch::finish);
}

// Qt's X11 tray icon is a widget of class QSystemTrayIconSys, embedded by the
// tray host; its first paint is the icon on the screen.
bool ZorTrayPaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->inherits("QSystemTrayIconSys")) {
        QCoreApplication::instance()->removeEventFilter(this);
        // After the paint has reached the server, not inside it.
        QTimer::singleShot(0, this, &ZorTrayPaintWatch::finish);
    }
    return false;
}

void ZorTrayPaintWatch::finish()
{
    if (m_done)
        return;
    m_done = true;
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_then)
        m_then();
    deleteLater();
}
