#pragma once

// The axis a long screenshot scrolls along.
enum class LongShotDir { Vertical = 0, Horizontal = 1 };
