#pragma once

// Loads the ONNX Runtime library on first use instead of linking it: the
// program does not map it until a model runs.

#include <QString>

struct OrtApiBase;

// The runtime's entry table, or null with the reason in `reason`. The library
// is looked for beside the runner's own library first, then on the system's
// search path. Loaded once; later calls return the same table.
const OrtApiBase *zorLoadOnnxRuntime(QString *reason);
