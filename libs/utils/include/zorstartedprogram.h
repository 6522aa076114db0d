#pragma once

// How the program starts other programs: a script's command, xdg-open for
// a saved file, a folder or a link, a settings panel, the installer or the
// program itself after a restart.
//
// Invariant: a started program gets the environment this process was
// started with, byte for byte (names and values that are not UTF-8
// included), less the launch's tokens a program uses up
// at its own start (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN: one launch,
// one startup notification). Whatever the program later changes in its own
// environment is not passed on (TMPDIR is the program's scratch folder,
// which the next start empties: a program started from here would lose its
// temporary files; Qt removes the startup id). A program named without a
// folder is looked up in that environment's PATH, bytes and all.
//
// Every start of another program goes through here; callers: the script
// commands (runSystem, runSystemSync, openDoc), the pins (file pins, formula
// pins, QR links), the table and formula windows ("Open in spreadsheet"),
// the settings pages, the tray's user guide, the tutorial, sign-in, the
// updater, the system settings panels and the restart.

#include "zorutils_export.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;
class QUrl;

namespace ZorStartedProgram {

// The environment as it was before main() ran, less the launch's tokens.
ZORUTILS_EXPORT QProcessEnvironment environment();
// Gives a process object that environment; start it as usual. Qt looks a
// program named without a folder up itself, in PATH as text: start() also
// finds it in a folder whose name is not UTF-8.
ZORUTILS_EXPORT void prepare(QProcess &process);
// Prepares the process object and starts the program in it.
ZORUTILS_EXPORT void start(QProcess &process, const QString &program, const QStringList &arguments);
// Starts a program that outlives this one; false when it could not start.
ZORUTILS_EXPORT bool startDetached(const QString &program, const QStringList &arguments,
                                   const QString &workingFolder = QString());
// Opens a link, a file or a folder in the user's default application
// (xdg-open); false when xdg-open could not start.
ZORUTILS_EXPORT bool openUrl(const QUrl &url);
// Tests take the links in place of xdg-open; an empty function gives it back.
ZORUTILS_EXPORT void setUrlOpenerForTests(std::function<bool(const QUrl &)> opener);

} // namespace ZorStartedProgram
