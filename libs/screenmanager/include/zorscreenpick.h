#pragma once

#include "zorscreenmanager_export.h"

#include <QList>
#include <QRect>

class QScreen;

// Which screen a rectangle belongs to: the one sharing the most area with it
// (the first of equals), for a rectangle on none the one nearest its centre.
// A selection or window that spans two screens goes by where most of it is,
// not by where its centre happens to fall.

// The index into `areas`; -1 when there are none.
ZORSCREENMANAGER_EXPORT int ZorAreaHoldingMost(const QList<QRect> &areas, const QRect &rect);
// Among the application's screens; null without screens.
ZORSCREENMANAGER_EXPORT QScreen *ZorQScreenHoldingMost(const QRect &rect);
