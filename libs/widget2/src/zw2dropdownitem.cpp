#include "zw2dropdownitem.h"

namespace ZorWidget2 {

bool DropdownItem::isSelected(const DropdownItem &item, int mode, quint64 fieldValue)
{
    if (item.kind != Option)
        return false;
    if (mode == Single)
        return item.value == fieldValue;
    return item.value != 0 && (item.value & ~fieldValue) == 0;
}

} // namespace ZorWidget2
