#pragma once

// The palette's drag protocol, colour dialog and wheel throttle.

#include "zorcolorpalette.h"

#include <QColorDialog>
#include <QMimeData>

#include <functional>

namespace ZorColorPaletteDetail {

const QString kIndexFormat = QStringLiteral("application/color-index");
const QString kMainFormat = QStringLiteral("application/main-color");
// Which palette a swatch drag came from: an index means something only there.
const QString kPaletteFormat = QStringLiteral("application/x-zorbel-palette");

// The dragged text as a colour, or an invalid colour.
QColor droppedColor(const QMimeData *mime);

enum class IndexDrag { None, Valid, Malformed };
// An index drag counts only when it comes from a swatch of `palette`;
// anything else is a plain colour.
IndexDrag indexDragFrom(const QMimeData *mime, const ZorColorPalette *palette, int *index);

// A modal colour dialog: window-modal with a parent, application-modal
// without; `live` sees every colour shown. Returns the chosen colour, or the
// initial one when cancelled.
QColor getColorByDialog(const QColor &initial, QWidget *parent, const QString &title,
                        const std::function<void(const QColor &)> &live, QColorDialog::ColorDialogOptions options,
                        bool *cancelled);

// True when the wheel step comes sooner than `gapMs` after the last one let
// through (or is momentum scrolling); the event is then accepted.
bool wheelEventLimited(QWheelEvent *event, int gapMs);

} // namespace ZorColorPaletteDetail

namespace ZorColorPaletteTesting {
// The clock the wheel throttle reads (ms); null restores the monotonic clock.
ZORCOLORPALETTE_TESTS_EXPORT void SetWheelClock(std::function<qint64()> clock);
} // namespace ZorColorPaletteTesting
