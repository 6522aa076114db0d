#pragma once

// Which demonstration each lesson shows.

#include "zortutorialfeatureinfo.h"

namespace ZorTutorial {

using AnimationFactory = std::function<AnimationWidget *()>;

// The factory for the feature; empty for features without a demonstration.
AnimationFactory demonstrationFactory(Feature feature);

} // namespace ZorTutorial
