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

} // namespace ZorTutorial
