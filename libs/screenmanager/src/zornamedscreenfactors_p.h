#pragma once

#include "zorscreenmanager_export.h"

#include <QMap>
#include <QString>

class QScreen;

// The factors QT_SCREEN_SCALE_FACTORS gives screens by name ("DP-1=2;HDMI-1=1.5").
//
// Qt reads the list once, when the application starts, and gives each named
// factor to the screen of that name there then. A monitor plugged in later
// comes at ratio 1 whatever the list names for it, and Qt may give it its
// factor afterwards, without a signal, when another screen's DPI changes
// (it reads the list again then): the program would have met the screen at
// one ratio and draw and grab it at another. zorGiveNamedScreenFactor gives
// a screen its named factor at once, so that it shows up at its ratio.
// Entries without a name (factors by screen order) are Qt's alone: the
// order of screens that come and go names no monitor.
// GUI thread. Caller: ZorScreenChanges, on every screen Qt adds, before the
// program's other listeners (it is made right after the application).

// name -> factor, from the entries "name=factor" with a factor above 0
// (the name up to the last "=", as Qt reads it).
ZORSCREENMANAGER_TESTS_EXPORT QMap<QString, qreal> zorNamedScreenFactors(const QString &list);
// Gives `screen` the factor the environment's list names for it, if it has
// another; true when its ratio changed.
bool zorGiveNamedScreenFactor(QScreen *screen);
