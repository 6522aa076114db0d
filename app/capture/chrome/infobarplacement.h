#pragma once

// Where the capture's info bar and option column go around the selection:
// pure functions over scene rectangles, so every rule can be checked without
// a view. All rectangles are inclusive integer rectangles in one coordinate
// system; `screen` is the screen holding most of the selection.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace InfoBarPlacement {

// The first candidate that lies wholly on the screen and clear of `avoid`
// (the option column; invalid: nothing to avoid): above the selection, left
// of it, right of it, below it; else inside its top-left corner. `gap` is
// the selection border's margin plus its width.
QPoint infoBarTopLeft(const QRect &shot, const QSize &size, double gap, const QRect &screen,
                      const QRect &avoid = QRect());

enum class ColumnSide { Right, Left, RightFallback };

struct ColumnInput {
    QRect shot;
    QRect screen;
    // The annotation toolbar; invalid while it is not shown.
    QRect markBar;
    QSize size;
    // The widest float panel of the column's buttons, 0 without one.
    int panelWidth = 0;
    double gap = 0;
    double pixelRatio = 1.0;
    bool editing = false;
    // The column sits at the left inner edge while annotating.
    bool leftInside = false;
};

struct ColumnPlacement {
    QPoint topLeft;
    ColumnSide side = ColumnSide::Right;
};

// The side with room for the column and its panel, then for the column alone.
ColumnSide columnSide(const ColumnInput &in);
// The column's place: beside the selection, inside it when it would cover
// it, and clear of the annotation toolbar where the screen allows.
ColumnPlacement placeColumn(const ColumnInput &in);
// The top of a column of `height` at `column` moved up or down (never
// sideways) so that it misses `markBar`: just above, just below, the nearest
// free height, else the least overlap.
int columnTopClearOf(const QRect &column, const QRect &markBar, const QRect &screen, int gap);

// While annotating: whether the column, standing inside the selection,
// should sit at the left inner edge because the cursor came within 80 px
// (times the ratio) of it in the right half. Returns `leftInside` unchanged
// when the cursor is far or the column stands outside.
bool columnLeftInsideForCursor(const QRect &column, const QRect &shot, const QPoint &cursor, double pixelRatio,
                               bool leftInside);

// The screen used for a placement around a global selection: the one
// holding most of it, else the one nearest its centre; a null rectangle
// without screens.
QRect placementScreen(const QRect &selection);

} // namespace InfoBarPlacement
