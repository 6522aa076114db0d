#pragma once

// Fitting a requested capture rectangle onto the screens: it keeps its centre
// and shrinks with its aspect ratio until it fits the screen under its
// centre; only a rectangle centred on no screen moves, onto the primary one.

#include <QList>
#include <QRect>

QRect FitCustomShotRectToScreens(const QRect &rect, const QList<QRect> &screens, const QRect &primary);
// The same with the full geometries of the screen manager's screens.
QRect FitCustomShotRectToScreen(const QRect &rect);
