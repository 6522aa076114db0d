#pragma once

// How a second start ends once it reached a listener: the running program's
// answer printed (what the script printed on standard output, why it failed
// on standard error, both made safe for a terminal) and the exit code; or
// why the hand-over was refused, each cause in words of its own.

#include "zorsingleinstance.h"

namespace ZorSecondStartReport {

// Prints and returns the exit code (ZorExitCode); `waitedMs` is how long
// the start waited for the verdict. A hand-over that found nobody ends here
// only when this start could not listen either.
int finish(const ZorSingleInstance::HandOver &handed, const QString &socketPath, int waitedMs);

} // namespace ZorSecondStartReport
