#pragma once

// A monitor's available area in whole logical pixels that lie wholly inside
// its device pixels. Qt rounds a screen's edges to the nearest logical
// pixel: at a ratio of 1.75 a 1920x1200 screen is 1097x686 logical, 1200.5
// device pixels tall, and a window sized to that area stands a pixel over
// the screen. Rounded inwards instead, every edge stays on the screen.

#include "zorscreenmanager_export.h"

#include <QPoint>
#include <QRect>

class QScreen;

// `native` in device pixels; a point at `nativeOrigin` is at `logicalOrigin`
// and distances from it are divided by `ratio`, as Qt maps a screen.
ZORSCREENMANAGER_TESTS_EXPORT QRect zorLogicalInside(const QRect &native, const QPoint &nativeOrigin, const QPoint &logicalOrigin, double ratio);
// A Qt screen's available area so (Qt's own where its device pixels are not known).
QRect zorAvailableInside(QScreen *screen);
