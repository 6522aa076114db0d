#pragma once

// Makes the shell's built-in resources (style sheets, fonts, sounds, the
// checkerboard tile) reachable; this library is static, so its resources
// are linked in only when asked for. Idempotent.
void initShellResources();
