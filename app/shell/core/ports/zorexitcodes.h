#pragma once

// The exit codes of a start of the program; the README lists them.

namespace ZorExitCode {
constexpr int kSuccess = 0;
// A script that failed or was stopped, a script file that cannot be read,
// a start refused at the single-instance socket.
constexpr int kFailure = 1;
// A missing or unknown argument.
constexpr int kUsage = 2;
// The running program was still at the script when the wait for it ended.
constexpr int kStillRunning = 3;
} // namespace ZorExitCode
