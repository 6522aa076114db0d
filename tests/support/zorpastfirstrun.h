#pragma once

// A program started on a new home folder takes it for a first start and
// opens the onboarding tutorial over the desktop (and, on a later start, the
// desk bar's one-time introduction). Tests that are about neither mark the
// home as an earlier user's before the program starts.

#include <QDir>
#include <QSettings>
#include <QString>

inline bool zorMarkPastFirstRun(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    QSettings store(QDir(dataFolder).filePath(QStringLiteral("LocalStorage.data")), QSettings::IniFormat);
    store.setValue(QStringLiteral("IsFirstRun"), false);
    store.setValue(QStringLiteral("ZorDesktopBar.UpgradePromptShown"), true);
    store.sync();
    return store.status() == QSettings::NoError;
}
