#pragma once

// The program's one application object: the second half of start-up in its
// fixed order (what the tray icon and the hot key need, then, once the icon
// is on the screen, the rest a step at a time), the delayed half 500 ms
// after that, the tray icon and its menu, the
// theme kept in step with settings and the desktop, and the answer to a
// second start. Steps owned by other parts of the program run through the
// shell's named slots and are skipped while those parts are absent.

#include "zortraymessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

class MainApplication : public QObject
{
    Q_OBJECT
public:
    // The tray click actions of the settings "System.Taskbar Tray.*".
    enum TrayAction { NoAction = 0, Screenshot = 1, PinToScreen = 2, OpenConfiguration = 4, ToggleShortcuts = 8, HideShowPins = 16 };
    static constexpr int kDelayInitMs = 500;
    static constexpr int kSingleClickWaitMs = 100;
    static constexpr int kRepeatRunDurationMs = 8000;

    MainApplication();
    ~MainApplication() override;

    // The theme mode (0 light, 1 dark) for the theme-mode setting and the
    // desktop's SystemThemeType: 2 follows the desktop, 0 is light, any
    // other value dark.
    static int themeModeFor(int setting, int systemTheme);
    // The update-mode and update-channel settings the update manager reads.
    static void bindUpgradeSettings(int *mode, int *type);
    // The user guide's address for the current region.
    static QString userGuideUrl();
    // The tray icon's menu, still empty, in the theme's menu look and cut to
    // its rounded body where no compositor runs; the application fills it.
    static QMenu *createTrayMenu();

    // Tells the user which global shortcuts another program holds; nothing
    // while global shortcuts are off.
    void checkShortcutConflict();
    bool isTrayIconVisible() const;
    // Whether the start-up steps after the tray icon have all run (the
    // delayed start may still be due).
    bool startUpStepsDone() const { return m_startStepsDone; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QObject *tutorialController() const { return m_tutorial; }
    QMenu *trayMenu() const { return m_trayMenu; }
    QAction *restartToUpdateAction() const { return m_restartToUpdate; }
    QAction *exitAction() const { return m_exit; }
    QAction *disableShortcutAction() const { return m_disableShortcut; }

public Q_SLOTS:
    void delayInit();
    void onRepeatedStart();
    void refreshStyle();
    void refreshThemeMode();
    void refreshThemeColor();
    void refreshThemeFont();
    void onDisplayChanged();
    void onLanguageChanged();
    void restartToUpgrade();
    void retranslateUi();
    void refreshSystemTrayIcon();
    void refreshSystemTrayToolTips();
    void onExitMenuClick();
    void onTrayIconActivated(int reason);
    void executeTrayAction(int action);
    // Global shortcuts were switched on or off, from the menu or a script.
    void onShortcutsSwitched();

Q_SIGNALS:
    void sigRetranslateUi();

private:
    void initTrayMenu();
    void onSessionUnlocked();
    // The start-up work the tray icon and the hot key do not need: after the
    // icon is on the screen, one step per turn of the event loop, then the
    // delayed start.
    void startAfterTrayIcon();
    void runNextStartStep();
    void connectSystemEvents();

    QList<std::function<void()>> m_startSteps;
    bool m_startStepsDone = false;

    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
    QAction *m_disableShortcut = nullptr;
    QAction *m_configuration = nullptr;
    QAction *m_clearRecord = nullptr;
    QAction *m_userGuide = nullptr;
    QAction *m_restartToUpdate = nullptr;
    QAction *m_exit = nullptr;
    QTimer *m_singleClickTimer = nullptr;
    int m_pendingTrayAction = NoAction;
    double m_lastPixelRatio = 0.0;
    QPointer<QObject> m_tutorial;
};

extern MainApplication *gMainApplication;
