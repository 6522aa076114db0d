#pragma once

// The application's own mouse cursors by kind, sized for a scale and cached
// per kind.

#include "zorutils_export.h"

#include <QCursor>

class ZORUTILS_EXPORT ZorCursor
{
public:
    enum CursorType {
        Cross = 0,
        RotateAngle0,
        RotateAngle45,
        RotateAngle90,
        RotateAngle135,
        RotateAngle180,
        RotateAngle225,
        RotateAngle270,
        RotateAngle315,
        RectRound,
        DragCopy,
    };

    ZorCursor() = delete;

    // The cached cursor of that kind for the scale, valid until the same kind
    // is asked for at another scale. A scale of 0 or less means the scale of
    // the screen under the mouse. Unknown kinds give the arrow.
    static QCursor &getZorCursor(CursorType type, double scale);
};
