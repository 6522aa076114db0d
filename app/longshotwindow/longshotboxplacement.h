#pragma once

// Where a message box of the long screenshot goes: fully on the screen and
// clear of the windows the user watches while capturing (the preview strip
// above all, which is stacked over every managed window, then the capture
// rectangle and the bar).

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// keepClear in order of importance; empty rectangles are ignored. The top
// left corner of the box: the centre of the screen when that is clear, else
// beside the windows to keep clear, each step of importance weighing more
// than all after it.
QPoint longShotBoxPosition(const QSize &box, const QRect &screen, const QVector<QRect> &keepClear);
