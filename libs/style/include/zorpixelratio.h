#pragma once

// How large things must be drawn on a screen. getPixelRatio is the interface
// scale (logical DPI over 96, so 1.0 is the designed size on an ordinary
// Linux screen); getDevicePixelRatio is Qt's device pixel ratio.
//
// One ratio per screen, never two multiplied: 192 dpi under Qt's 2 draws at
// 2 device pixels a point, as 192 dpi alone or Qt's 2 alone do. Under Qt's
// scale for every screen (QT_SCALE_FACTOR) Qt's scale is all of it: the
// interface, and the fonts given in points (countPointsAtDesignedSize()),
// are at their designed size before Qt's scale. Where Qt scales single
// screens (QT_SCREEN_SCALE_FACTORS, QT_AUTO_SCREEN_SCALE_FACTOR) it counts
// by their pixel density (countPointsAtScreenFactors()) and reports the
// designed resolution on each: the interface scale is what remains, never
// below 1. Every window, picture and style sheet of the program reads its
// scale here.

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

// True when Qt scales every screen by a factor of the user's (QT_SCALE_FACTOR
// other than 1), read as Qt reads it.
ZORSTYLE_EXPORT bool usingQtScaleOnly();
// Once the application object is made, before any window: under Qt's scale
// for every screen, fonts given in points keep their designed size, as the
// interface does (Qt scales them then). Qt counts points at the screen's
// resolution, which a desktop set for its screen makes high: the default
// font is given in pixels at 96 dpi, and fonts made without a widget count
// points at 96 dpi. Called by the program's start, and by tests that build
// its windows as it shows them.
ZORSTYLE_EXPORT void countPointsAtDesignedSize();
// Before the application object is made. Invariant: under factors for
// single screens (QT_SCREEN_SCALE_FACTORS), a font of N points is
// N * 96 / 72 logical pixels on every screen, scaled by the screen's factor
// as every size in pixels is: one unit for text and widgets in every
// control on every monitor of a mixed desk. Left alone, Qt divides a
// screen's resolution by its factor there, so points shrink on a scaled
// screen while pixel sizes grow and labels are cut. Qt's scaling by pixel
// density keeps the user's factors for the screens and counts points at the
// designed resolution on each; a user's veto of it (QT_ENABLE_HIGHDPI_SCALING=0)
// stands. Callers: the program's start (InitializeBeforeQApp), and tests that
// build its windows as it shows them.
ZORSTYLE_EXPORT void countPointsAtScreenFactors();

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
// on which Qt itself scales by qtRatio (its device pixel ratio), by a
// factor for every screen when qtScalesAll.
ZORSTYLE_TESTS_EXPORT double pixelRatioForDpi(double logicalDpi, double qtRatio = 1.0, bool qtScalesAll = false);
} // namespace Detail
} // namespace ZorStyle
