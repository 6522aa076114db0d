#pragma once

// How a second start ends once it reached a listener: the running program's
// answer printed (what the script printed on standard output, why it failed
// on standard error, both made safe for a terminal) and the exit code; or
// why the hand-over was refused, each cause in words of its own. A
// running program that closed without a verdict, or sent one that cannot
// be read, fails the start; an answer cut to the channel's size keeps the
// script's own outcome, and a line on standard error says it was cut.

#include "zorsingleinstance.h"

namespace ZorSecondStartReport {

// Prints and returns the exit code (ZorExitCode); `waitedMs` is how long
// the start waited for the verdict. A hand-over that found nobody ends here
// only when this start could not listen either.
int finish(const ZorSingleInstance::HandOver &handed, const QString &socketPath, int waitedMs);

} // namespace ZorSecondStartReport
