#pragma once

// Which demonstration each lesson shows, and which of them show the
// feature's shortcut.

#include "zortutorialfeatureinfo.h"

#include <QKeySequence>

namespace ZorTutorial {

using AnimationFactory = std::function<AnimationWidget *()>;

// The factory for the feature; empty for features without a demonstration.
AnimationFactory demonstrationFactory(Feature feature);

// Gives the lesson's first shortcut (or an empty sequence) to the
// demonstrations that draw it on their key caps; the others keep their own.
void handShortcutToDemonstration(AnimationWidget *animation, const QKeySequence &shortcut);

} // namespace ZorTutorial
