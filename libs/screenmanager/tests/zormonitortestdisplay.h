#pragma once

// The private Xvfb the monitor tests split into RandR monitors, and xrandr
// run on it (the test's DISPLAY points there).

#include "zorprivatexvfb.h"
#include "zortesttime.h"

#include <QProcess>
#include <QStringList>

inline ZorPrivateXvfb &xvfb()
{
    static ZorPrivateXvfb server;
    return server;
}

inline bool xrandr(const QStringList &arguments)
{
    QProcess process;
    process.start("xrandr", arguments);
    return process.waitForFinished(zorTestCeiling(10000)) && process.exitStatus() == QProcess::NormalExit;
}
