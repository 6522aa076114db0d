#pragma once

// "windowRoi" mime data: a screen rectangle for a live window-region pin, as
// the ASCII text "x,y,w,h" (decimal, a minus sign where negative, no spaces).
// The capture writes it; the pin kind reads it.

#include <QRect>

class QMimeData;

constexpr const char *kWindowRoiMimeFormat = "windowRoi";

// New mime data holding the rectangle; the caller owns it.
QMimeData *CreateWindowRoiMimeData(const QRect &rect);
// Whether the data holds exactly four base-10 integers; `region` receives
// the rectangle they give (invalid when the width or height is not positive).
bool WindowRoiOfMimeData(const QMimeData *mime, QRect *region);
