#pragma once

// The application's place in the desktop session: reopen requests (the
// dock click of other platforms), start at login, identity and version.

#include "zorsystemutils_export.h"

#include <QString>

#include <functional>

ZORSYSTEMUTILS_EXPORT void SetDockClickHandler(std::function<void()> handler);

namespace MacOSUtils {
ZORSYSTEMUTILS_EXPORT void setDockClickHandler();
ZORSYSTEMUTILS_EXPORT void hideDockIcon();
ZORSYSTEMUTILS_EXPORT void showDockIcon();
ZORSYSTEMUTILS_EXPORT QString appId();
ZORSYSTEMUTILS_EXPORT QString computerName();
ZORSYSTEMUTILS_EXPORT bool enableLoginItem(bool enable);
// Called when the user asks the running program to come forward (tray
// activation, a second launch): runs the reopen handler on the next
// event-loop pass. Answers false, so the caller does nothing on its own.
ZORSYSTEMUTILS_EXPORT bool handleReopen();
} // namespace MacOSUtils

ZORSYSTEMUTILS_EXPORT bool setAutoRunOnStart(bool enable);
ZORSYSTEMUTILS_EXPORT bool isRunByLogin();
ZORSYSTEMUTILS_EXPORT QString GetBundleShortVersionString();
// Makes the program the handler of "<scheme>://" URLs: writes the user's
// "zorbel.desktop" entry and makes it the scheme's default in mimeapps.list.
// `handler` is the display name. False (and a log line) when a file could not
// be written.
ZORSYSTEMUTILS_EXPORT bool RegisterUrlScheme(const QString &scheme, const QString &handler);
// The files RegisterUrlScheme writes.
ZORSYSTEMUTILS_EXPORT QString urlSchemeEntryFilePath();
ZORSYSTEMUTILS_EXPORT QString mimeAppsListFilePath();

// The autostart entry's file and its Exec line for a program path.
ZORSYSTEMUTILS_EXPORT QString loginItemFilePath();
ZORSYSTEMUTILS_EXPORT QString loginItemExecLine(const QString &programPath);
// The entries in the home that start the program at `programPath`: at login,
// and for links of `scheme` (display name `handler`). Both name the program
// in TryExec, so a desktop skips them once the program is gone.
ZORSYSTEMUTILS_EXPORT QString loginItemEntryText(const QString &programPath);
ZORSYSTEMUTILS_EXPORT QString urlSchemeEntryText(const QString &scheme, const QString &handler,
                                                 const QString &programPath);
