#pragma once

// A program start's arguments, handed to the running instance as a message,
// and the scripts that wait until the start-up has finished.

#include "zorsecondstartverdict.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>

// The message of a start: indented JSON, an array of the arguments as UTF-8.
QByteArray SendProgramCmd(int argc, char **argv);
// Runs what a message asks for: a script ("-r"), a script file ("-f"), a URL
// of our scheme, a capture; anything else is kept as "CommandLine". Returns
// why a script that ran at once failed (its line and the engine's message,
// or that it was stopped), empty when it ran, was kept for later or there
// was none; and what the script printed: its console lines, then its value.
ZorSecondStartVerdict HandleProgram(const QByteArray &message);
void HandleCmdRepeatedStart(const QJsonArray &args);
// The arguments of a second start (without the program), as the single
// instance channel hands them over; returns HandleProgram's verdict.
ZorSecondStartVerdict HandleSecondStartArguments(const QStringList &arguments);
// A start's arguments as the running instance must read them: a script file
// ("-f") named relative to this start's working folder becomes absolute.
QStringList AbsoluteStartArguments(const QStringList &arguments);

void SetPendingScript(const QString &script);
void SetPendingScriptFile(const QString &path);
void ExecutePendingScript();

// What the application object offers the dispatcher: whether its start-up
// has finished, the "already running" notice and the capture with Edit.
struct ZorProgramHost
{
    std::function<bool()> isReady;
    std::function<void()> onRepeatedStart;
    std::function<void()> screenShotAndEdit;
};
void SetProgramHost(ZorProgramHost host);
