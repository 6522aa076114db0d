#pragma once

// The shortcut of a tutorial feature, as the program has it: the hot key of
// a system global action (screenshot, pin) or a built-in window shortcut.
// The tutorial shows and changes shortcuts through these.

#include "zortutorialfeature.h"

#include <QKeySequence>

namespace TutorialShortcuts {

// Empty for a feature without a shortcut, or when its hot key could not be
// registered.
QKeySequence Read(ZorTutorial::Feature feature);
// True only when the new one-chord sequence is in force afterwards; a
// sequence another global action, or another built-in shortcut of the same
// scope, already uses is refused without a change.
bool Write(ZorTutorial::Feature feature, const QKeySequence &sequence);
// While true every global hot key is off, so the keys being recorded do not
// start commands.
void SetListening(bool listening);

} // namespace TutorialShortcuts
