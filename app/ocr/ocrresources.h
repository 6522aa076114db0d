#pragma once

// Registers the style sheets and pictures of the recognition windows (a
// static library's resources need it once per process).
void InitOcrUiResources();
