#pragma once

// Loads the ONNX Runtime library on first use instead of linking it: the
// program does not map it until a model runs, and unmaps it again, with its
// pages and its own data, once nothing holds it.

#include <QString>

#include <memory>

struct OrtApi;

// The runtime's API table for as long as the hold lives; the C++ wrapper is
// bound to it. The library is looked for beside the runner's own library
// first, then on the system's search path. While any hold lives, later ones
// share the loaded library; the last one to end unloads it. Throws
// std::runtime_error with the reason when the runtime cannot be loaded.
using ZorOrtHold = std::shared_ptr<const OrtApi>;
ZorOrtHold zorHoldOnnxRuntime();

// Called by a thread before it first runs the runtime's code. The system
// keeps a library mapped while a live thread holds per-thread data of it, so
// a runtime whose last hold ended while such a thread lived is unloaded once
// the last of them ends.
void zorNoteOnnxRuntimeThread();
