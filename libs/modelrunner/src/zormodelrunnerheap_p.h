#pragma once

// The heap behaviour model runs rely on: freed tensor memory stays in the
// process for reuse until the program's memory relief hands it back.
void zorKeepFreedTensorMemory();
