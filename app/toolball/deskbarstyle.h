#pragma once

// The desk bar's style sheet and shared colours.

#include <QColor>

class QWidget;

// Applies ":/ZorDesktopBar/qss/desktopbar.qss" at the pixel ratio, with the
// common window sheet and the current theme.
void ApplyDeskBarStyle(QWidget *widget, double ratio);
// Shadow of the ball and the bars: white in the dark theme, black otherwise.
QColor DeskBarShadowColor();
// A theme colour by name.
QColor DeskBarThemeColor(const char *name);
