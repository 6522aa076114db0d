#pragma once

// What a start's command line asks for, read before anything else starts:
// the usage, the version, or a start that runs (or hands to the running
// program) a script ("-r" words, "-f" file), a link of the program's scheme
// or a capture ("screen:", "ms-screenclip:"). A missing or unknown argument
// is a usage error, told on standard error with the usage.

#include "zorexitcodes.h"

#include <QString>
#include <QStringList>

struct ZorStartArguments
{
    enum Kind { Start, Help, Version, UsageError, Unreadable };
    Kind kind = Start;
    // What is wrong, for a usage error or an unreadable script file.
    QString problem;

    // `arguments` without the program's own name.
    static ZorStartArguments parse(const QStringList &arguments);
    static QString usage();
};
