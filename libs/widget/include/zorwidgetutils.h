#pragma once

// Geometry and cursor helpers shared by windows that show an image beside a
// text panel, and the tracker that keeps the application's taskbar presence
// while one of its main windows is open.

#include "zorwidget_export.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QSizeF>

class QScreen;
class QSplitter;
class QWidget;

namespace ZorWidget {

enum AdaptiveImagePlacement { SideBySide = 0, Stacked = 1 };

// Stacked when height / width is below the threshold (1/3 when not above 0).
ZORWIDGET_EXPORT AdaptiveImagePlacement ResolveAdaptiveImagePlacement(const QSize &imageSize, double threshold);
ZORWIDGET_EXPORT Qt::Orientation SplitterOrientationForImagePlacement(AdaptiveImagePlacement placement);
// Gives every visible handle of the splitter a resize cursor that follows
// the screen the handle is on; calling it again reuses the handle's updater.
ZORWIDGET_EXPORT void RefreshSplitterHandles(QSplitter *splitter, double pixelRatio);
ZORWIDGET_EXPORT QCursor CreateDpiAwareCursor(Qt::CursorShape shape, double pixelRatio);
ZORWIDGET_EXPORT double ResolveCursorPixelRatio(const QWidget *widget, double fallback);
ZORWIDGET_EXPORT QSizeF LogicalImageSize(const QImage &image);
ZORWIDGET_EXPORT int HorizontalLayoutMargins(const QWidget *widget);
ZORWIDGET_EXPORT int VerticalLayoutMargins(const QWidget *widget);
// `area` is a monitor's available area (an empty one limits nothing);
// `margin` is the band a window may hang over it on each side (the
// transparent shadow margin of a frameless dialog).
ZORWIDGET_EXPORT QSize LimitSizeToArea(const QSize &size, const QRect &area, int margin);
ZORWIDGET_EXPORT QPoint BoundTopLeftToArea(const QPoint &topLeft, const QSize &size, const QRect &area, int margin);

} // namespace ZorWidget

namespace ZorApplicationWindowManager {
// Keeps the application visible in the taskbar while any tracked window is
// shown. Tracking the same window twice changes nothing.
ZORWIDGET_EXPORT void TrackWindow(QWidget *window);
// The last policy applied: 0 regular (taskbar presence), 1 accessory, -1 none yet.
ZORWIDGET_EXPORT int CurrentActivationPolicy();
} // namespace ZorApplicationWindowManager
