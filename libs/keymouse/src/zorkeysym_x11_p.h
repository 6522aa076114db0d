#pragma once

#include "zorkeymouse_export.h"

#include <QtGlobal>

// The Qt key of an X11 keysym (level 0 of the key). Letters give Qt's
// upper-case letter keys, keypad keys the plain character keys, and both
// Super keys Qt's Meta key. Unknown keysyms give Qt::Key_unknown.
ZORKEYMOUSE_TESTS_EXPORT int zorQtKeyFromKeysym(quint32 keysym);

// The modifier flag (ZorRawFlag) a Qt key stands for; 0 for other keys.
ZORKEYMOUSE_TESTS_EXPORT quint64 zorModifierFlagForQtKey(int qtKey);
