#pragma once

#include "zorutils_export.h"

// Text input focus of other applications and pasting into it.
class ZORUTILS_EXPORT ZorFocusUtils
{
public:
    // Whether the focused element of the active window takes text (a text
    // field or area, an editable combo box or a web document). False on any
    // failure. Asks the application over AT-SPI; call it while no element
    // finder is running (libatspi allows one user thread).
    static bool hasSystemInputFocus();
    // Sends Ctrl+V to the focused window through XTest.
    static void pasteToFocusedInput();
};
