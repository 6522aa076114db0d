#pragma once

// Every file of the runner includes ONNX Runtime through here: the C++ wrapper
// is initialised by hand at API version 23 (see zorOrtInitApi).
#define ORT_API_MANUAL_INIT
#include <onnxruntime_cxx_api.h>
#undef ORT_API_MANUAL_INIT

// Binds the C++ wrapper to the runtime's API version 23 and keeps the runtime
// loaded for the rest of the process, for code that uses the API outside the
// runner's sessions; safe to call repeatedly. The runner itself holds the
// runtime only while it has sessions (see zorHoldOnnxRuntime).
void zorOrtInitApi();
