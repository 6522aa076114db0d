#pragma once

// How large things must be drawn on a screen. getPixelRatio is the interface
// scale (logical DPI over 96, so 1.0 is the designed size on an ordinary
// Linux screen); getDevicePixelRatio is Qt's device pixel ratio.

#include "zorstyle_export.h"

#include <QPoint>
#include <QRect>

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

namespace ZorStyle {
namespace Detail {
// The interface scale of a screen with this logical DPI.
ZORSTYLE_TESTS_EXPORT double pixelRatioForDpi(double logicalDpi);
} // namespace Detail
} // namespace ZorStyle
