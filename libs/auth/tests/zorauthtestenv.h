#pragma once

// A private world for account tests: test-mode folders, the local store in a
// temporary folder, and no session bus, so the real key store falls back to
// its owner-only key file and never touches the user's keyring.

#include "zorlocalstorage.h"

#include <QStandardPaths>
#include <QTemporaryDir>

inline void zorAuthIsolateFromDesktop()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorbel-test-bus");
    QStandardPaths::setTestModeEnabled(true);
}

inline void zorAuthInitLocalStorage(const QTemporaryDir &dir)
{
    LocalStorage.init(dir.filePath(QStringLiteral("LocalStorage.data")));
}
