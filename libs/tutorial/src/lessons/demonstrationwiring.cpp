#include "demonstrationwiring.h"

namespace ZorTutorial {

AnimationFactory demonstrationFactory(Feature feature)
{
    // One row per feature 0 to 27, in feature order. A row stays empty until
    // its demonstration exists; the window pin and the eraser have none.
    static const AnimationFactory factories[kLastTrackedFeature + 1] = {};
    if (feature < 0 || feature > kLastTrackedFeature)
        return AnimationFactory();
    return factories[feature];
}

void handShortcutToDemonstration(AnimationWidget *animation, const QKeySequence &shortcut)
{
    // The screenshot and clipboard-pin demonstrations take the shortcut here
    // when they join the table above; no other demonstration shows one.
    Q_UNUSED(animation)
    Q_UNUSED(shortcut)
}

} // namespace ZorTutorial
