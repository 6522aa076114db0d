#pragma once

// Geometry and progress rules of the recording window, apart from the
// window so they can be checked on fixed screens.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace RecordWindowRules {

// The encoders want even frame sides: an odd side grows by one pixel into
// the screen where there is room. A null screen grows right and down.
QRect evenRecordRect(const QRect &rect, const QRect &screen);

// The toolbar covers more than half of its height of the recording area.
bool toolbarOverlaps(const QRect &toolbar, const QRect &recordRect);

// Where a toolbar of that size sits beside the recording area on the screen,
// gap pixels away: below, above, right, then left; none when nowhere fits.
std::optional<QPoint> toolbarBesideRect(const QSize &toolbar, const QRect &recordRect, const QRect &screen, int gap);

// Where a dialog of that size opened by a recording window goes: wholly on
// the screen, clear of the window's toolbars where there is room (centred on
// the screen, else under or over a toolbar, else beside the area's frame),
// and otherwise centred on the screen.
QPoint dialogPosition(const QSize &dialog, const QRect &screen, const QRect &frame, const QList<QRect> &toolbars);

// The quick stop's two phases on one bar: finalising 0 to 45, export 45 to 100.
int finalizingPercent(int progress);
int exportPercent(int progress);

// The elapsed-time filter of finalising progress after a stop request.
constexpr int kStopProgressQuietMs = 120;

} // namespace RecordWindowRules
