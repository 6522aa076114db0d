#pragma once

// The round control handle of annotation items.

class QPainter;
class QPointF;

// A white circle of diameter unit x 10 outlined with the painter's pen; a
// selected one has a theme-coloured dot of a quarter of that diameter.
void drawCtrlCircle(QPainter *painter, const QPointF &centre, bool selected, double unit);
