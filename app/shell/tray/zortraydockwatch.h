#pragma once

// Keeps the tray icon docked on an X11 tray. Qt asks the tray host once, by
// the icon window's id, to embed it. A host that acts on that request late
// can act on an id that names another window by then: a program killed while
// its request waited, and the next start, which the X server gives the dead
// program's ids, so the host embeds the new icon window as the dead one's and
// destroys it with the slot it made for it. The program would run on with no
// icon on the tray at all.
//
// Invariant: while the icon is meant to show, a destruction of its window
// that the program did not ask for docks the icon again, in a new window with
// a new id; the errors of what Qt still asks of the lost window, and of its
// closing, are expected and not reported. A window the program closes itself (the icon hidden, its
// look refreshed) is never docked again.
// Callers: MainApplication (the program's tray icon); test_zorbeltray holds
// the invariant with a real tray host.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QSystemTrayIcon;

class ZorTrayDockWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Watches `icon` for as long as it lives; a no-op off X11.
    static void keepDocked(QSystemTrayIcon *icon);
    ~ZorTrayDockWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    explicit ZorTrayDockWatch(QSystemTrayIcon *icon);
    void dockAgain();

    QPointer<QSystemTrayIcon> m_icon;
    // The icon's window the host embedded, and the one it destroyed, whose
    // requests from Qt fail.
    quint32 m_docked = 0;
    quint32 m_lost = 0;
    // The requests that closed the lost window, between these two.
    quint32 m_quietAfter = 0;
    quint32 m_quietBefore = 0;
};
