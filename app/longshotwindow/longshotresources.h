#pragma once

// The window's style sheets live in this static library, whose resources
// are linked in only when something calls their initialiser.
void initLongShotResources();
