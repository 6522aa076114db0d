#pragma once

// Loads the ONNX Runtime library on first use instead of linking it: the
// program does not map it until a model runs, and unmaps it again, with its
// pages and its own data, once nothing holds it.
//
// Invariant: once the program ends (its application object goes, or the
// exit starts in a program without one), the runtime is never unloaded: the
// exit's own teardown of the runtime (which joins the runtime's threads) is
// its last, and no thread that lets the last hold go meanwhile unmaps the
// code that teardown, or a thread of the runtime, still runs. Holds that end
// from then on leave the library loaded for the process's end.
// Callers that end holds: the model runner's environments
// (ZorModelRunnerPrivate::createOnnxRuntimeEnv, ended with the last session:
// releaseSessions() from a runner's idle wait, or a call's own session), and
// the threads noted by zorNoteOnnxRuntimeThread() as they end.

#include <QByteArray>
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

// The version of the runtime a hold loaded, such as "1.29.0"; empty before one.
QByteArray zorOnnxRuntimeVersion();

// Called by a thread before it first runs the runtime's code. The system
// keeps a library mapped while a live thread holds per-thread data of it, so
// a runtime whose last hold ended while such a thread lived is unloaded once
// the last of them ends.
void zorNoteOnnxRuntimeThread();
