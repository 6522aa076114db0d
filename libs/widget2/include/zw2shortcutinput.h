#pragma once

// Display texts of key sequences, shared by the shortcut input, the
// tooltip's key badges and key caps elsewhere.

#include "zorwidget2_export.h"

#include <QKeySequence>
#include <QString>

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT ShortcutInput
{
public:
    // "" for an empty sequence; "Ctrl", "Shift", "Alt" or "Super" for a lone
    // modifier key; otherwise the native text with "Super" for "Meta" and
    // "Num " for "Num+".
    static QString QKeySeqToStr(const QKeySequence &sequence);
};

} // namespace ZorWidget2
