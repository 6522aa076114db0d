#pragma once

// Named places where later parts of the program plug into the shell: the
// command object's answers, the account library, the image formats, the OCR
// object and the application object's steps. An empty slot is skipped (or
// answers false).

#include "zorsecondstartverdict.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

struct ZorShellSlots
{
    // Command object.
    std::function<bool()> hasLongShotWidget;
    std::function<void(const QString &url)> onUrlHandler;
    std::function<bool()> isFirstRun;
    std::function<void()> deleteCommandObject;
    // The command object's quit (orderly quit under a watchdog).
    std::function<void()> quit;

    // Start-up services of other parts, in the order they run.
    std::function<void()> initAccount;
    std::function<void()> initImageFormats;

    // The application object's steps owned by other parts, in the order its
    // constructor runs them.
    std::function<void()> initSettings;
    // The settings naming a font family take the machine's default family
    // (after the tray icon: finding it reads every installed font).
    std::function<void()> settleFontSettings;
    std::function<void()> initOcrLanguages;
    std::function<void()> initTranslationLanguages;
    std::function<void()> prepareRecordingRecovery;
    std::function<void(QMenu *menu)> addGlobalActions;
    // The global actions' tray entries take the new language.
    std::function<void()> retranslateGlobalActions;
    std::function<void()> openPinDatabase;
    std::function<void()> restorePins;
    std::function<void()> initCommandRoad;
    // Registers the program as the desktop's handler of its links (writes
    // the desktop's files: after the tray icon).
    std::function<void()> registerUrlScheme;
    std::function<void()> refreshDesktopBar;
    // The desk bar follows the screens after the shell refreshed their list.
    std::function<void()> desktopBarDisplayChanged;
    // The tutorial controller, owned by the application object (its parent)
    // and deleted when the application is about to quit.
    std::function<QObject *(QObject *parent)> createTutorial;
    // ... and in the order its delayed start runs them.
    std::function<void()> fetchUserInfo;
    std::function<void()> startSettingsSync;
    std::function<void()> promptRecordingRecovery;
    std::function<void()> showTutorialOnFirstRun;
    std::function<void()> executePendingScript;

    // Command object: the settings window, the tray's click actions, the
    // arguments of a second start, global-shortcut state.
    std::function<void(const QString &page)> openConfigurationWindow;
    // The tray's pin submenus ("%1 existing textures", "Pin Groups"),
    // added before "Clear record"; their titles follow each opening.
    std::function<void(QMenu *menu)> addPinMenus;
    // The dialog that clears the capture histories and the pins' records.
    std::function<void()> showClearRecordDialog;
    std::function<void(int action)> runTrayAction;
    // Pin changes the store has not written yet (a full or read-only disk),
    // and the save of every pin's picture to a folder the user chooses
    // (false when none was chosen); asked before the tray's Exit.
    std::function<int()> unsavedPinChanges;
    std::function<bool()> savePinPicturesElsewhere;
    // A second start's arguments; returns why its script failed (or empty)
    // and what it printed.
    std::function<ZorSecondStartVerdict(const QStringList &arguments)> handleArguments;
    std::function<bool()> areShortcutsSuspended;
    std::function<void(bool disabled)> setShortcutsDisabled;
    std::function<QStringList()> conflictShortcutList;

    // Quit path: frees the single-instance socket before a restart starts the
    // new program.
    std::function<void()> releaseInstanceChannel;

    // The OCR language's code, recognition model and detection model paths
    // when its recognition model is present; empty otherwise.
    std::function<QStringList()> ocrRecognitionModel;

    // Shut-down: the OCR object stops its runners, waiting for each a bounded
    // time; true once their threads have ended. Must tolerate a second call.
    std::function<bool()> shutdownOcr;
};

ZorShellSlots &shellSlots();

// Every slot by name, with whether it is filled; the program logs the empty
// ones once its start-up has finished.
QMap<QString, bool> shellSlotStates();
