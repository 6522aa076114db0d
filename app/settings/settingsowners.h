#pragma once

// Where the settings hooks and start-up steps reach the subsystems that own
// what a setting changes. Each owner fills its slots when it exists and
// empties them when it goes away; an empty slot is skipped, so hooks that run
// while the settings file loads (before the owners exist) or after shut-down
// do nothing.

#include <QMap>
#include <QString>

#include <functional>

class QWidget;

struct SettingsOwners {
    // Application object and tray.
    std::function<void(bool on)> setAutoRun;
    std::function<void()> applyProxy;
    std::function<void()> refreshThemeMode;
    std::function<void()> refreshThemeFont;
    std::function<void()> refreshThemeColor;
    std::function<void()> refreshSystemTrayIcon;

    // Update manager.
    std::function<void(int mode)> upgradeModeChanged;
    std::function<void(int type)> upgradeTypeChanged;

    // Command object, built-in shortcuts and global actions.
    std::function<void()> refreshGlobalMouse;
    std::function<void()> createShortcutManagers;
    std::function<void()> loadLegacyBuiltInShortcuts;
    std::function<void()> loadLegacyGlobalActions;
    std::function<void()> resetShortcutsAndActions;
    std::function<QString(int id)> builtInShortcutText;

    // Capture window chrome.
    std::function<void()> initShotBtnActionInfoConf;

    // Pin manager.
    std::function<void()> createPinManager;
    std::function<void()> refreshTextPinStyle;
    std::function<void()> refreshAllPinTitle;
    std::function<void()> applyPinDesktopPlacement;
    std::function<void()> removeOldPinWindowRecord;
    std::function<void()> refreshPinGroupColor;
    std::function<void()> refreshPinBorderColors;
    std::function<void()> pinGroupsAfterConfLoad;

    // Desktop bar.
    std::function<void()> initDesktopBarConfig;
    std::function<void()> desktopToolBarChanged;

    // Annotation.
    std::function<void()> initAnnotationConfig;
    std::function<void()> resetSerialGlobalCounter;

    // Capture presets.
    std::function<void()> initPresetShotRects;
    std::function<void()> migrateLegacyPresetShotRects;

    // Settings pages: the fallback-language row follows the translation mode;
    // the whole-page widgets of "Account" (account windows) and "About".
    std::function<void()> refreshTranslationModeVisible;
    std::function<QWidget *(QWidget *parent)> accountPageWidget;
    std::function<QWidget *(QWidget *parent)> aboutPageWidget;
};

SettingsOwners &settingsOwners();

// Every slot by name, with whether its owner has filled it.
QMap<QString, bool> settingsOwnerStates();

// Runs a slot when its owner has filled it.
template <typename Slot, typename... Args> void callOwner(const Slot &slot, Args &&...args)
{
    if (slot)
        slot(std::forward<Args>(args)...);
}
