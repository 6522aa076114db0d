#pragma once

// The style sheets of the "more" panel and the feature area editor live in
// this static library's resources, which must be registered by hand.
void InitBtnActionGroupResources();
