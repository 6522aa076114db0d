#pragma once

#include "zorutils_export.h"

#include <memory>

// The platform side of ZorFocusUtils. This library knows no window system:
// the platform layer registers its back end at start-up.
class ZORUTILS_EXPORT ZorFocusBackend
{
public:
    virtual ~ZorFocusBackend();
    virtual bool hasSystemInputFocus() = 0;
    virtual bool pasteToFocusedInput() = 0;
};

// Text input focus of other applications and pasting into it. Both calls
// fail (false) until a back end is registered.
class ZORUTILS_EXPORT ZorFocusUtils
{
public:
    // Whether the focused element of the active window takes text (a text
    // field or area, an editable combo box or a web document). False on any
    // failure.
    static bool hasSystemInputFocus();
    // Sends Ctrl+V to the focused window; false when it could not be sent.
    static bool pasteToFocusedInput();

    // Installs the platform's back end; null removes it.
    static void setBackend(std::shared_ptr<ZorFocusBackend> backend);
};
