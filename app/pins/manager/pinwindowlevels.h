#pragma once

// The window levels the pin manager reads and sets. Kept apart from the
// level header, whose window-kind names would clash with the group
// switcher's class name.

class QWidget;

// Whether the window floats above the normal window level.
bool isAboveNormalWindowLevel(QWidget *window);
// Lifts the group switcher to its own level, above the pins.
void raiseToPinGroupWindowLevel(QWidget *window);
// Shows a window the user opened above the pins, active.
void showUserWindowAbovePins(QWidget *window);
