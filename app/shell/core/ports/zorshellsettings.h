#pragma once

// Reading a program setting by its key. The settings registry declares the
// keys and binds them to the program's settings record; until a key is
// declared, its documented default stands in.

#include "confstorage.h"
#include "kvconfmanage.h"

#include <QString>

template <typename T> T shellSetting(const QString &key, const T &defaultValue)
{
    const ConfStorage *store = ConfStorage::instance();
    if (!store->mConfValues.contains(key))
        return defaultValue;
    return store->get<T>(key);
}

// Writes the settings file now, on the calling thread, when the registry has
// given the store one; false when the write failed. The quit's last save;
// elsewhere saveSettingsSoon().
inline bool saveSettingsNow()
{
    if (ConfStorage::instance()->mLocalSaveFile.isEmpty())
        return true;
    return KvConf::KvConfManage::instance()->saveToFile();
}

// A change the user made, written at once on the settings' writer thread: a
// disk slow to sync holds no window.
inline void saveSettingsSoon()
{
    if (!ConfStorage::instance()->mLocalSaveFile.isEmpty())
        ConfStorage::instance()->saveInBackground();
}

namespace ShellSettingKeys {
inline const QString RunAfterBoot = QStringLiteral("System.Run After Boot");
inline const QString DesktopToolBar = QStringLiteral("System.DesktopToolBar");
inline const QString ShareAnalytics = QStringLiteral("System.Share Analytics.UploadCrashInformation");
inline const QString ScreenShotSoundTiming = QStringLiteral("Screenshot.ScreenShotSoundTiming");
inline const QString RemoveSpaces = QStringLiteral("System.Text Recognition.RemoveSpaces");
inline const QString TranslateLanguage = QStringLiteral("System.Translate.Language");
inline const QString TrayIcon = QStringLiteral("Appearance.TrayIcon");
inline const QString TrayIconColor = QStringLiteral("Appearance.TrayIcon.color");
inline const QString ThemeMode = QStringLiteral("Appearance.ThemeMode");
inline const QString ThemeColor = QStringLiteral("Appearance.Theme Color");
inline const QString ThemeFont = QStringLiteral("Appearance.ThemeFont");
inline const QString TraySingleClick = QStringLiteral("System.Taskbar Tray.SingleClickAction");
inline const QString TrayDoubleClick = QStringLiteral("System.Taskbar Tray.DoubleClickAction");
inline const QString TrayMiddleClick = QStringLiteral("System.Taskbar Tray.MidClickAction");
} // namespace ShellSettingKeys
