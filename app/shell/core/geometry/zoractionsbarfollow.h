#pragma once

// Places a floating actions bar next to a rectangle, on the screen under
// the rectangle's centre.

#include <QPoint>
#include <QRect>

class ActionsBar;

// followRect is in screen-offset coordinates; screenOffset moves it to
// global ones. The bar is limited to the screen's available area when
// useAvailableGeometry is set, else to the whole screen.
void AdjustActionBarByFllowRect(ActionsBar *bar, QRect followRect, QPoint screenOffset, bool useAvailableGeometry);
