#pragma once

// The desk bar's style sheet and shared colours.

#include <QColor>

class QPainter;
class QRect;
class QWidget;

// Applies ":/ZorDesktopBar/qss/desktopbar.qss" at the pixel ratio, with the
// common window sheet and the current theme.
void ApplyDeskBarStyle(QWidget *widget, double ratio);
// Shadow of the ball and the bars: white in the dark theme, black otherwise.
QColor DeskBarShadowColor();
// The close cross inside `button` (right and bottom inclusive), inset
// int(3r), red while the pointer is on it.
void PaintCloseCross(QPainter &painter, const QRect &button, double r, bool hovered);
// A theme colour by name.
QColor DeskBarThemeColor(const char *name);
