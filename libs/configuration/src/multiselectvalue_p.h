#pragma once

#include <zorcombobox.h>

namespace KvConf {

// The OR of the integers of a multi-choice box's checked entries.
inline int checkedValues(const MultiSelectComboBox *box)
{
    int value = 0;
    for (int i = 0; i < box->count(); ++i) {
        bool checked = false;
        QVariant data;
        if (box->getItemData(i, checked, data) && checked)
            value |= data.toInt();
    }
    return value;
}

} // namespace KvConf
