#pragma once

// Every file of the runner includes ONNX Runtime through here: the C++ wrapper
// is initialised by hand at API version 23 (see zorOrtInitApi).
#define ORT_API_MANUAL_INIT
#include <onnxruntime_cxx_api.h>
#undef ORT_API_MANUAL_INIT

// Binds the C++ wrapper to the runtime's API version 23; safe to call repeatedly.
void zorOrtInitApi();
