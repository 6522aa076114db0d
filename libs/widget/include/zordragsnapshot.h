#pragma once

// The picture of a row or column being dragged, shown under the pointer.

#include "zorwidget_export.h"

class QLabel;
class QPixmap;

namespace ZorWidget {

// A frameless tool-tip window showing `picture` at `opacity`, not yet shown.
// Translucent where the picture is, and without a compositor cut to the
// picture's opaque pixels (CutToPaintedBody), so its clear corners show what
// is behind and not black. The caller moves, shows and deletes it.
ZORWIDGET_EXPORT QLabel *NewDragSnapshot(const QPixmap &picture, double opacity);

} // namespace ZorWidget
