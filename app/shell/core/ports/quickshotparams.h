#pragma once

// What a capture started by a global mouse drag needs from its start: the
// view keeps a copy and lets the selection follow the drag.

#include <QPoint>

struct QuickShotParams
{
    bool isQuickShot = false;
    int mouseButton = 0; // a Qt::MouseButton
    bool displayMask = false;
    QPoint startPos;
    QPoint endPos; // written by the drag's release
};
