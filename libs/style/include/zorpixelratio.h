#pragma once

// How large things must be drawn on a screen. getPixelRatio is the interface
// scale (logical DPI over 96, so 1.0 is the designed size on an ordinary
// Linux screen); getDevicePixelRatio is Qt's device pixel ratio.
//
// One ratio per screen: where Qt scales a screen itself (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, QT_AUTO_SCREEN_SCALE_FACTOR), the interface scale
// is what the screen's resolution asks beyond Qt's own scale, and never
// below 1, so the two never multiply: 192 dpi under Qt's 2 draws at 2
// device pixels a point, as 192 dpi alone or Qt's 2 alone do.

#include "zorstyle_export.h"

#include <QPoint>
#include <QRect>

#include <functional>

class QScreen;
class QWidget;

ZORSTYLE_EXPORT double getPixelRatio(const QScreen *screen);
ZORSTYLE_EXPORT double getPixelRatio(const QWidget *widget);
ZORSTYLE_EXPORT double getPixelRatio();
ZORSTYLE_EXPORT double getPixelRatio(QPoint point);
ZORSTYLE_EXPORT double getPixelRatio(QRect rect);

// Without a screen these answer 1.0, the ratio of an ordinary display.
ZORSTYLE_EXPORT double getDevicePixelRatio(const QScreen *screen);
ZORSTYLE_EXPORT double getDevicePixelRatio(const QWidget *widget);
ZORSTYLE_EXPORT double getDevicePixelRatio();
ZORSTYLE_EXPORT double getDevicePixelRatio(QPoint point);
ZORSTYLE_EXPORT double getDevicePixelRatio(QRect rect);

// Windows that follow the screen they are on read the scale here: the
// interface scale at a desktop point (getPixelRatio unless a test has set
// another source, since the offscreen platform has one screen of one scale),
// the whole desktop, and the centre of the part of a window on it.
ZORSTYLE_EXPORT double screenPixelRatioAt(QPoint point);
// An empty source restores getPixelRatio.
ZORSTYLE_EXPORT void setScreenPixelRatioSourceForTests(std::function<double(const QPoint &)> source);
// The union of all screen geometries; fallback when there is no screen.
ZORSTYLE_EXPORT QRect virtualDesktopRect(const QRect &fallback = QRect());
// The centre of rect's intersection with the desktop, of rect itself when
// none of it is on a screen.
ZORSTYLE_EXPORT QPoint visibleCentre(const QRect &rect);

namespace ZorStyle {
namespace Detail {
// The interface scale of a screen with this logical DPI, as Qt reports it,
// on which Qt itself scales by qtRatio (its device pixel ratio), of which
// qtGlobalFactor is the scale set for every screen.
ZORSTYLE_TESTS_EXPORT double pixelRatioForDpi(double logicalDpi, double qtRatio = 1.0, double qtGlobalFactor = 1.0);
} // namespace Detail
} // namespace ZorStyle
