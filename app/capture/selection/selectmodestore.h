#pragma once

// The select mode a capture starts in: kept as its name in the local store
// under "Screenshot.SelectMode"; the older flag "Screenshot.FreeSelectMode"
// (true for free-hand) only serves as that key's default.

#include "zormultiscreenshot.h"

namespace ZorMultiScreenShot {

SelectMode LoadDefaultSelectMode();
// Stores the mode under both keys and saves the store.
void SaveDefaultSelectMode(SelectMode mode);

// After a capture in a mode the user chose: asks whether the next capture
// starts in it too ("Screenshot.SelectModePreference.KeepMode", asked no
// more once "Screenshot.SelectModePreference.DontRemind" is set), then
// stores the mode, or the rectangle when it is not kept.
void AskKeepSelectMode(SelectMode usedMode);

} // namespace ZorMultiScreenShot
