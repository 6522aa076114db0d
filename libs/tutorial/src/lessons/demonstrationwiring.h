#pragma once

// Which demonstration each lesson shows, and which of them show the
// feature's shortcut.

#include "zorbeltutorial_export.h"
#include "zortutorialfeatureinfo.h"

#include <QKeySequence>

namespace ZorTutorial {

using AnimationFactory = std::function<AnimationWidget *()>;

// The factory for the feature; empty for features without a demonstration.
AnimationFactory demonstrationFactory(Feature feature);

// Gives the lesson's first shortcut (or an empty sequence) to the
// demonstrations that draw it on their key caps; the others keep their own.
void handShortcutToDemonstration(AnimationWidget *animation, const QKeySequence &shortcut);

#ifdef ZORBELTUTORIAL_WITH_TESTS_EXPORT
// Tests and benchmarks only (absent from builds without them): while set,
// every row of the table is empty, so the window can be weighed without its
// demonstrations.
ZORBELTUTORIAL_TESTS_EXPORT void setDemonstrationRowsEmptiedForTesting(bool emptied);
#endif

} // namespace ZorTutorial
