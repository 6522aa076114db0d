#pragma once

// The shell's side of the program's life cycle: a restart asked for from
// anywhere in the program, and the last step of the quit path.

class ProgramManage
{
public:
    // Asks the lifecycle manager for a restart: it records the program and
    // quits in the orderly way; the new instance starts in runBeforeExit().
    // Only warns when the manager does not exist.
    static void restart();
    // Removes the program's expired temporary files, then starts the new
    // instance when a restart was asked for and releases the manager.
    static void runBeforeExit();
};
