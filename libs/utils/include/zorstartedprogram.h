#pragma once

// How the program starts other programs: a script's command, xdg-open for
// a saved file, a folder or a link, a settings panel, the installer or the
// program itself after a restart. Each gets the user's environment as it
// was when this process started, before the program changed its own
// (TMPDIR is the program's scratch folder, which the next start empties: a
// program started from here would lose its temporary files). Every start
// of another program goes through here; callers: the script commands
// (runSystem, runSystemSync, openDoc), the pins (file pins, formula pins,
// QR links), the table and formula windows, the settings pages, the tray's
// user guide, the tutorial, sign-in, the updater and the restart.

#include "zorutils_export.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;
class QUrl;

namespace ZorStartedProgram {

// The environment as it was before main() ran.
ZORUTILS_EXPORT QProcessEnvironment environment();
// Gives a process object that environment; start it as usual.
ZORUTILS_EXPORT void prepare(QProcess &process);
// Starts a program that outlives this one; false when it could not start.
ZORUTILS_EXPORT bool startDetached(const QString &program, const QStringList &arguments,
                                   const QString &workingFolder = QString());
// Opens a link, a file or a folder in the user's default application
// (xdg-open); false when xdg-open could not start.
ZORUTILS_EXPORT bool openUrl(const QUrl &url);
// Tests take the links in place of xdg-open; an empty function gives it back.
ZORUTILS_EXPORT void setUrlOpenerForTests(std::function<bool(const QUrl &)> opener);

} // namespace ZorStartedProgram
