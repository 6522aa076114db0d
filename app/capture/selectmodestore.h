#pragma once

// The select mode a capture starts in: kept as its name in the local store
// under "Screenshot.SelectMode"; the older flag "Screenshot.FreeSelectMode"
// (true for free-hand) only serves as that key's default.

#include "zormultiscreenshot.h"

namespace ZorMultiScreenShot {

SelectMode LoadDefaultSelectMode();
// Stores the mode under both keys and saves the store.
void SaveDefaultSelectMode(SelectMode mode);

} // namespace ZorMultiScreenShot
