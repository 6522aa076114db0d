#pragma once

// One entry of a dropdown list and the rule that decides whether it is selected.

#include "zorwidget2_export.h"

#include <QString>
#include <QtGlobal>

namespace ZorWidget2 {

struct ZORWIDGET2_EXPORT DropdownItem
{
    enum Kind { Option = 0, Action = 1, Separator = 2 };
    enum SelectMode { Single = 0, Multi = 1 };

    QString text;
    // Single: the field's value; Multi: the bit mask; Action: the command code.
    quint64 value = 0;
    QString description;
    int kind = Option;

    // Single: the value equals the field's; Multi: a non-zero mask wholly set in it.
    static bool isSelected(const DropdownItem &item, int mode, quint64 fieldValue);
};

} // namespace ZorWidget2
