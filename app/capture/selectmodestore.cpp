#include "selectmodestore.h"

#include "zorlocalstorage.h"

namespace ZorMultiScreenShot {

namespace {
const QString kSelectModeKey = QStringLiteral("Screenshot.SelectMode");
const QString kFreeSelectModeKey = QStringLiteral("Screenshot.FreeSelectMode");
} // namespace

SelectMode LoadDefaultSelectMode()
{
    const SelectMode older = LocalStorage.get(kFreeSelectModeKey, false).toBool() ? SelectFree : SelectRect;
    return SelectModeFromName(LocalStorage.get(kSelectModeKey, SelectModeName(older)).toString());
}

void SaveDefaultSelectMode(SelectMode mode)
{
    LocalStorage.set(kSelectModeKey, SelectModeName(mode));
    LocalStorage.set(kFreeSelectModeKey, mode == SelectFree);
    if (!LocalStorage.save())
        qWarning("[SaveDefaultSelectMode] Local store could not be written, select mode %s kept in memory",
                 qPrintable(SelectModeName(mode)));
}

} // namespace ZorMultiScreenShot
