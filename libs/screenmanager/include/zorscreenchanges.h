#pragma once

#include "zorscreenmanager_export.h"

#include <QObject>
#include <QTimer>

// Tells the program its displays changed, once the screen manager has read
// them again: RandR screen and monitor changes seen on the program's own X
// connection (Qt 5 notices no monitor added or removed with --setmonitor and
// --delmonitor), and Qt's own screen signals. A screen Qt adds takes the
// ratio QT_SCREEN_SCALE_FACTORS names for it at once (Qt gives the named
// ratios only to the screens there at its start). GUI thread only; made
// right after the application (app/main.cpp), so that it hears of a screen
// first, and with the screen manager when an application with screens runs.
class ZORSCREENMANAGER_EXPORT ZorScreenChanges : public QObject
{
    Q_OBJECT
public:
    static ZorScreenChanges *instance();
    // Re-reads the screens after a moment; a burst of calls reads once.
    void scheduleRefresh();

signals:
    // The screen list differs from the one before.
    void screensChanged();

private:
    ZorScreenChanges();
    void refreshNow();
    void followQtScreen(class QScreen *screen);

    QTimer m_settle;
};
