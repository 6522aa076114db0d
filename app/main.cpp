// Zorbel's program entry: brings up the services in start-up order, runs the
// event loop and takes them down again. The program keeps running without
// windows; it quits from the tray menu, a script command or a termination
// signal.

#include "mainapplication.h"
#include "networkproxyutils.h"
#include "threadworker.h"
#include "tutorialcontroller.h"
#include "zoraccountsetup.h"
#include "zoreventfilter.h"
#include "zorquit.h"
#include "zorshellslots.h"
#include "zordatafolderlock.h"
#include "zorsecondstartreport.h"
#include "zorsingleinstance.h"
#include "zorstartup.h"
#include "zorsyntheticinputfilter.h"
#include "zorx11display.h"

#include "autosaverecords.h"
#include "builtinshortcutmanage.h"
#include "clearrecorddialog.h"
#include "clipfilecache.h"
#include "confstorage.h"
#include "customscreenshot.h"
#include "desktopbarsetup.h"
#include "historyshotareas.h"
#include "kvconfmanage.h"
#include "longshotwindow.h"
#include "markserialconfig.h"
#include "ocrconfirmeddialog.h"
#include "ocrshellsetup.h"
#include "pindatabase.h"
#include "pinhooks.h"
#include "pinwindowmanager.h"
#include "recordingrecoverymanager.h"
#include "screenshotcaptureport.h"
#include "screenplaybackframe.h"
#include "screenrecordframe.h"
#include "screenrecordwindow.h"
#include "screenshotview.h"
#include "settingsowners.h"
#include "settingspagesfactories.h"
#include "shotactioninfo.h"
#include "trigergraphiceditmanage.h"
#include "zorappintegration.h"
#include "zorauthwidget.h"
#include "zorbel.h"
#include "zorbelactionmanage.h"
#include "zorbelscript.h"
#include "zorfileutils.h"
#include "zormissinglibrary.h"
#include "zorimageformats.h"
#include "zorprogramcommand.h"
#include "zorplatformhooks.h"
#include "zorprogrammanage.h"
#include "zorscreenchanges.h"
#include "zorscreenmanager.h"
#include "zorscriptwatchdog.h"
#include "zorstartarguments.h"
#include "zorsettings.h"
#include "zortranslatelanguage.h"
#include "zortraymessage.h"
#include "zorupgrade.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QMessageBox>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Set when a reading's thread outlived the quit's wait for it.
bool gReadingLeftRunning = false;

// Runs at aboutToQuit and again after the event loop; the readings are
// waited for once.
void shutDownBackgroundWork()
{
    static bool readingsStopped = false;
    if (!readingsStopped && shellSlots().shutdownOcr) {
        readingsStopped = true;
        gReadingLeftRunning = !shellSlots().shutdownOcr();
    }
    ThreadWorker::releaseGlobalInstance();
}

// A second start hands its arguments to the first: none is a plain reopen.
ZorSecondStartVerdict onSecondStart(const QStringList &arguments)
{
    if (arguments.isEmpty())
        MacOSUtils::handleReopen();
    else if (shellSlots().handleArguments)
        return shellSlots().handleArguments(arguments);
    return ZorSecondStartVerdict();
}

// A second start waits for the running program as long as a script may keep
// it busy before it is stopped, and a second more.
constexpr int kHandOverWaitMs = ZorScriptWatchdog::kLimitMs + 1000;

ZorSingleInstance::HandOver handOverToRunning(const QString &socketPath, const QStringList &arguments)
{
    return ZorSingleInstance::handOver(socketPath, arguments, ZorSingleInstance::kTimeoutMs, kHandOverWaitMs,
                                       kHandOverWaitMs);
}

// A start that asks for the usage or the version, or whose command line is
// wrong, answers at once and starts nothing.
int answerWithoutStarting(const ZorStartArguments &request)
{
    switch (request.kind) {
    case ZorStartArguments::Help:
        std::fputs(qPrintable(ZorStartArguments::usage()), stdout);
        return ZorExitCode::kSuccess;
    case ZorStartArguments::Version:
        std::fputs("Zorbel " ZORBEL_VERSION "\n", stdout);
        return ZorExitCode::kSuccess;
    case ZorStartArguments::Unreadable:
        std::fprintf(stderr, "Zorbel: %s\n", qPrintable(request.problem));
        return ZorExitCode::kFailure;
    case ZorStartArguments::UsageError:
    case ZorStartArguments::Start:
        break;
    }
    std::fprintf(stderr, "Zorbel: %s\n%s", qPrintable(request.problem), qPrintable(ZorStartArguments::usage()));
    return ZorExitCode::kUsage;
}

// The built-in shortcut keys and the global actions live in the settings
// store: the registry asks both managers to declare them before it reads the
// settings file, or the stored keys would find nothing to load into.
void connectCommandRoadToSettings()
{
    SettingsPages::connectShortcutManagers();
    SettingsOwners &owners = settingsOwners();
    owners.loadLegacyBuiltInShortcuts = [] { BuiltInShortcutManage::instance()->loadConfig(); };
    owners.loadLegacyGlobalActions = [] { ZorbelActionManage::instance()->loadOldConfig(); };
    owners.resetShortcutsAndActions = [] {
        BuiltInShortcutManage::instance()->resetDefault();
        ZorbelActionManage::instance()->resetDefault();
    };
    owners.builtInShortcutText = [](int id) { return BuiltInShortcutManage::instance()->getShortcutStringById(id); };
    owners.refreshGlobalMouse = [] { Zorbel::instance()->refreshGlobalMouse(); };
}

// The tray's pin submenus: the open pins' operations, and the groups.
void addPinTrayMenus(QMenu *tray)
{
    auto submenu = [tray] {
        auto *menu = new QMenu(tray);
        ZorWidget::PrepareThemedMenu(menu, true);
        return menu;
    };
    QMenu *pins = submenu();
    pins->addAction(QCoreApplication::translate("MainApplication", "Move pins onto the screen"), [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->makeAllPinWindowDispaly();
    });
    pins->addAction(QCoreApplication::translate("MainApplication", "Show all as thumbnails"),
                    [] { Zorbel::instance()->setAllPinToRoiMode(); });
    pins->addAction(QCoreApplication::translate("MainApplication", "Cancel thumbnail display for all"),
                    [] { Zorbel::instance()->unsetAllPinToRoiMode(); });
    pins->addAction(QCoreApplication::translate("MainApplication", "Save all as"),
                    [] { Zorbel::instance()->saveAllPinImageWithDialog(); });
    pins->addAction(QCoreApplication::translate("MainApplication", "Close all"),
                    [] { Zorbel::instance()->closeAllPin(); });
    pins->addAction(QCoreApplication::translate("MainApplication", "Hide/Show all"),
                    [] { Zorbel::instance()->hideOrShowAllPin(); });
    pins->addAction(QCoreApplication::translate("MainApplication", "Destory all"),
                    [] { Zorbel::instance()->destoryAllPin(); });
    tray->addMenu(pins);

    QMenu *groups = submenu();
    tray->addMenu(groups);
    auto refreshTitles = [pins, groups] {
        const int count = int(PinWindowRoute::instance()->pinWindowList().size());
        pins->setTitle(QCoreApplication::translate("MainApplication", "Pins on screen: %1").arg(count));
        pins->setEnabled(count > 0);
        groups->setTitle(QCoreApplication::translate("MainApplication", "Pin Groups"));
    };
    // Each opening counts the pins and enables the menu. Disabling a menu
    // here, before Qt has joined the accessibility bus, keeps the whole
    // program off that bus (Qt 5.15), so the first titles enable nothing.
    pins->setTitle(QCoreApplication::translate("MainApplication", "Pins on screen: %1").arg(0));
    groups->setTitle(QCoreApplication::translate("MainApplication", "Pin Groups"));
    QObject::connect(tray, &QMenu::aboutToShow, tray, refreshTitles);
    QObject::connect(groups, &QMenu::aboutToShow, groups, [groups] {
        groups->clear();
        PinWindowManager *manager = PinWindowManager::manager();
        if (!manager)
            return;
        groups->addAction(QCoreApplication::translate("MainApplication", "Create new group"),
                          [] { PinWindowManager::popupCreateGroupDialog(); });
        groups->addAction(QCoreApplication::translate("MainApplication", "Manage groups"),
                          [] { PinWindowManager::popupManageGroupDialog(); });
        groups->addSeparator();
        for (QAction *action : manager->pinGroupManage().genActions(groups)) {
            QObject::connect(action, &QAction::triggered, manager, &PinWindowManager::onSwitchGroupByAction);
            groups->addAction(action);
        }
    });
}

// The pin manager comes with the settings; the pin store opens and the pins
// come back during start-up; pin keys run the built-in pin shortcuts.
void connectPinManager()
{
    SettingsOwners &owners = settingsOwners();
    owners.createPinManager = [] {
        if (!PinWindowManager::manager())
            PinWindowRoute::registerInstance(new PinWindowManager);
    };
    owners.removeOldPinWindowRecord = [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->removeOldPinWindowRecord();
    };
    owners.refreshTextPinStyle = [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->refreshTextPinStyle();
    };
    owners.applyPinDesktopPlacement = [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->applyDesktopPlacement();
    };
    owners.pinGroupsAfterConfLoad = [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->pinGroupManage().afterConfLoad();
    };
    owners.refreshPinGroupColor = [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->refreshPinGroupColor();
    };
    owners.refreshPinBorderColors = [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->refreshBorderColors();
    };
    owners.refreshAllPinTitle = [] {
        if (PinWindowManager *manager = PinWindowManager::manager())
            manager->refreshAllPinTitle();
    };
    shellSlots().openPinDatabase = [] { PinDataQuery::entry(); };
    shellSlots().addPinMenus = &addPinTrayMenus;
    shellSlots().restorePins = [] { PinWindowRoute::instance()->initPinWindow(); };
    shellSlots().unsavedPinChanges = [] {
        const PinStoreWriter *writer = PinDataQuery::entry()->writer();
        return writer ? writer->pendingCount() : 0;
    };
    pinHooks().execPinWindow = [](const QKeySequence &key, QObject *pin, bool pressed) {
        return BuiltInShortcutManage::instance()->execPinWindow(key, pin, pressed);
    };
    pinHooks().builtInKeySequence = [](int id, const QString &className, QObject *pin) {
        return BuiltInShortcutManage::instance()->keyInPinContext(id, className, pin);
    };
    pinHooks().featureUsed = [](int feature) { emit Zorbel::instance()->sigFeatureUsed(feature); };
    pinHooks().isTrayIconVisible = [] { return gMainApplication && gMainApplication->isTrayIconVisible(); };
    pinHooks().openConfiguration = [] {
        if (gMainApplication)
            gMainApplication->executeTrayAction(MainApplication::OpenConfiguration);
    };
}

// The settings window's account page comes from the account library.
void connectAccountToSettings()
{
    settingsOwners().accountPageWidget = [](QWidget *parent) -> QWidget * {
        return new ZorAuth::ZorAuthWidget(ZorAuth::ZorAuthWidget::AccountPage, parent);
    };
}

// A settings file that cannot be written (a full disk) keeps no change made
// from then on: the user hears of it once.
void connectSettingsSaveFailures()
{
    ConfStorage::instance()->setSaveFailedHandler([](const QString &, const QString &reason) {
        ShowTrayMessage(QCoreApplication::translate("ZorSettings", "Settings not saved"),
                        QCoreApplication::translate("ZorSettings", "Changed settings could not be saved: %1").arg(reason),
                        TrayMessageType::Warning);
    });
    // A settings file that does not answer at the start (a FUSE or network
    // home's hiccup) is kept and read again; the user learns why his
    // settings are missing meanwhile, and when they are back.
    ConfStorage::instance()->setReadFailedHandler([](const QString &, const QString &cause) {
        // Told once the start is through and the corner can show it.
        QMetaObject::invokeMethod(
            qApp,
            [cause] {
                ShowTrayMessage(QCoreApplication::translate("ZorSettings", "Settings not read"),
                                QCoreApplication::translate("ZorSettings",
                                                            "Your settings could not be read: %1. They are kept as "
                                                            "they are and taken up as soon as the file can be read")
                                    .arg(cause),
                                TrayMessageType::Warning);
            },
            Qt::QueuedConnection);
    });
    ConfStorage::instance()->setReadBackHandler([](const QString &) {
        ShowTrayMessage(QCoreApplication::translate("ZorSettings", "Settings read"),
                        QCoreApplication::translate("ZorSettings", "Your settings could be read again and are in use"),
                        TrayMessageType::Information);
    });
}

// A feature whose library cannot be loaded on first use tells the user in
// the corner notification; features on worker threads ask from there.
void connectMissingLibraryNotice()
{
    ZorMissingLibrary::setNotice([](const QString &title, const QString &message) {
        QMetaObject::invokeMethod(
            qApp, [title, message] { ShowTrayMessage(title, message, TrayMessageType::Warning); },
            Qt::QueuedConnection);
    });
}

// The annotation tools' settings and the tool order are declared before the
// settings file loads.
void connectAnnotationToSettings()
{
    settingsOwners().initAnnotationConfig = [] { TrigerGraphicEditManage::initConfig(); };
    settingsOwners().initShotBtnActionInfoConf = &initShotBtnActionInfoConf;
    settingsOwners().resetSerialGlobalCounter = [] { SerialGlobalCounter::Reset(); };
}

// The preset list is declared before the settings file loads and takes the
// older custom screenshot window's presets once it has; the custom
// screenshot window starts its captures through the command object.
void connectPresetsToSettings()
{
    settingsOwners().initPresetShotRects = &PresetShotRects::initialize;
    settingsOwners().migrateLegacyPresetShotRects = &PresetShotRects::migrateLegacyConfig;
    CustomScreenshotStarter starter;
    starter.delayScreenShot = [](double seconds, bool hasPos, int x, int y, int hasSize, int width, int height,
                                 double radius, double ratio) {
        return Zorbel::instance()->delayScreenShot(seconds, hasPos, x, y, hasSize, width, height, radius, ratio);
    };
    starter.delayScreenShotWithTips = [](double seconds, QRect shotRect, QSize shotSize, double ratio,
                                         QRect anchorRect) {
        Zorbel::instance()->delayScreenShotWithTips(seconds, shotRect, shotSize, ratio, anchorRect);
    };
    CustomScreenshot::registerStarter(starter);
    // "Last Screenshot Area" offers the newest area of the capture history.
    CustomScreenshot::registerLastShotAreaSource([] { return HistoryShotAreas::instance()->getData(-1); });
}

// The desk bar: its settings are declared before the settings file loads;
// the display mode's change hook acts only once the application object's
// start-up refresh has run (the file's own values arrive before theme and
// screens exist). Its actions run on the command object.
void connectDesktopBar()
{
    static bool started = false;
    settingsOwners().initDesktopBarConfig = [] {
        initDesktopBarConfig();
        ZorDesktopBar::initConfiguration();
    };
    settingsOwners().desktopToolBarChanged = [] {
        if (!started)
            return;
        clearDesktopBarCloseRecord();
        refreshDesktopBarEnabled();
    };
    shellSlots().refreshDesktopBar = [] {
        started = true;
        refreshDesktopBarEnabled();
    };
    shellSlots().desktopBarDisplayChanged = [] {
        if (ZorDesktopBar *bar = ZorDesktopBar::getInstance())
            bar->onDisplayChanged();
    };
    DesktopBarHost host;
    host.runScript = [](const QString &script) { ZorbelScript::instance()->runScript(script); };
    host.reportFeature = [](int feature) { emit Zorbel::instance()->sigFeatureUsed(feature); };
    host.delayedScreenshot = [](int seconds, const QRect &anchor) {
        Zorbel::instance()->delayScreenShotWithTips(seconds, QRect(), QSize(-1, -1), -1.0, anchor);
    };
    host.openConfigurationWindow = [] { Zorbel::instance()->openConfigurationWindow(); };
    host.isFirstRun = [] { return Zorbel::instance()->isFirstRun(); };
    setDesktopBarHost(host);
    Zorbel *zorbel = Zorbel::instance();
    QObject::connect(zorbel, &Zorbel::sigScreenShotStarted, zorbel, [] { desktopBarScreenshotToggled(true); });
    QObject::connect(zorbel, &Zorbel::sigScreenShotFinished, zorbel, [] { desktopBarScreenshotToggled(false); });
    QObject::connect(zorbel, &Zorbel::sigLastingGrabToggled, zorbel, &desktopBarLastingGrabToggled);
    // X cannot leave a visible window out of a grab: the grab waits until
    // the desk bar is off the screen, also a compositor's (its repaint
    // follows the unmap a frame or more later).
    zorbel->setBeforeGrabHook([] { waitForDesktopBarUnmapped(500); });
    QObject::connect(KvConf::KvConfManage::instance(), &KvConf::KvConfManage::sigLanguageChange, zorbel,
                     &retranslateDesktopBar);
}

bool gProgramReady = false;

// Once, after start-up: a slot nobody fills hides a feature that silently
// does nothing.
void logEmptySlots(const char *kind, const QMap<QString, bool> &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (!it.value())
            qInfo("[Zorbel::startup] Empty %s slot: %s", kind, qUtf8Printable(it.key()));
    }
    qInfo("[Zorbel::startup] %s slots filled: %d of %d", kind, int(std::count(states.cbegin(), states.cend(), true)),
          int(states.size()));
}

// A second start's arguments reach the command handler as the message a
// start writes: the program followed by its arguments. The channel keeps
// what arrives before the delayed start-up has finished and hands it on at
// its last step, each start answered once its script ran.
void connectSecondStart(ZorSingleInstance &instance)
{
    SetProgramHost({[] { return gProgramReady; },
                    [] {
                        if (gMainApplication)
                            gMainApplication->onRepeatedStart();
                    },
                    [] { Zorbel::instance()->screenShotAndEdit(); }});
    shellSlots().handleArguments = &HandleSecondStartArguments;
    shellSlots().executePendingScript = [&instance] {
        gProgramReady = true;
        logEmptySlots("shell", shellSlotStates());
        logEmptySlots("settings owner", settingsOwnerStates());
        ExecutePendingScript();
        instance.open();
    };
    shellSlots().isFirstRun = [] { return Zorbel::instance()->isFirstRun(); };
    static RecordingRecoveryManager recovery(getTempFileName(QString()));
    shellSlots().prepareRecordingRecovery = [] { recovery.prepare(); };
    shellSlots().promptRecordingRecovery = [] { recovery.prompt(nullptr); };
    shellSlots().hasLongShotWidget = [] { return Zorbel::instance()->hasLongShotWidget(); };
}

// A capture, an image editor, the save dialog or any modal dialog on the
// screen: work a restart for an update would end. The editor and the save
// dialog are known by class name, so this floor needs neither header.
bool hasOpenCaptureOrEditor()
{
    if (ScreenShotView::openView() || QApplication::activeModalWidget())
        return true;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && (window->inherits("ImageEditWindow") || window->inherits("ZorSaveDialogWindow")))
            return true;
    }
    return false;
}

// Scripts quit through the shell's orderly quit; captures open through the
// capture session's windows.
void startCommandRoad()
{
    // Image files that earlier runs copied to the clipboard are no longer
    // served by anyone.
    ClipFileCache::removeOld();
    AutoSaveRecords::takeOverFromStore();
    Zorbel::instance()->setShutdownSteps(&quitApplication);
    Zorbel::instance()->setCapturePort(new ScreenShotCapturePort(Zorbel::instance()));
    LongShotWidget::registerFactory([](const QRect &deviceRect) {
        auto *window = new LongShotWindow(DynamicShotWidget::frameRectFor(deviceRect));
        window->setShotDeviceRect(deviceRect);
        return window;
    });
    ZorUpgrade::getInstance()->addOpenWorkQuery([] { return Zorbel::instance()->hasLongShotWidget(); });
    ZorUpgrade::getInstance()->addOpenWorkQuery([] {
        const ScreenRecordWindow *recording = ScreenRecordWindow::getCurrentInstance();
        return recording && recording->isRecording();
    });
    SetCaptureTabRedirect(&ScreenShotView::redirectControlTab);
    Zorbel::instance()->initGlobalMouse();
    ZorMinuteTasks tasks = Zorbel::instance()->minuteTasks();
    tasks.syncSettings = &SettingsPages::syncSettingsTask;
    Zorbel::instance()->setMinuteTasks(tasks);
    RegisterScreenRecordFrame();
    RegisterScreenPlaybackFrame();
    ZorUpgrade::getInstance()->addOpenWorkQuery([] {
        const ScreenPlaybackWindow *playback = ScreenPlaybackWindow::getCurrentInstance();
        return playback && playback->hasOpenWork();
    });
    ZorUpgrade::getInstance()->addOpenWorkQuery(&hasOpenCaptureOrEditor);
    shellSlots().onUrlHandler = [](const QString &url) { Zorbel::instance()->onUrlHandler(url); };
    shellSlots().quit = [] { Zorbel::instance()->quit(); };
    shellSlots().savePinPicturesElsewhere = [] { return Zorbel::instance()->saveAllPinImageWithDialog(); };
    shellSlots().deleteCommandObject = [] {
        ZorbelScript::release();
        ZorbelActionManage::deinit();
    };
}

// The application object's steps that the command road and the settings
// registry own.
void connectApplicationSteps(ZorSingleInstance &instance)
{
    shellSlots().initSettings = [] {
        connectCommandRoadToSettings();
        connectAnnotationToSettings();
        connectPinManager();
        connectAccountToSettings();
        connectPresetsToSettings();
        connectDesktopBar();
        connectSettingsSaveFailures();
        connectMissingLibraryNotice();
        InitConfManage();
        SettingsPages::installEditorFactories();
        SettingsPages::connectSyncAndAboutPage();
    };
    shellSlots().settleFontSettings = &SettleFontFamilySettings;
    shellSlots().openConfigurationWindow = [](const QString &page) {
        KvConf::KvConfManage::instance()->ShowWindow(page);
    };
    shellSlots().showClearRecordDialog = [] { ClearRecordDialog::showDialog(nullptr); };
    shellSlots().addGlobalActions = [](QMenu *menu) { ZorbelActionManage::init(menu); };
    shellSlots().retranslateGlobalActions = [] { ZorbelActionManage::instance()->retranslateUi(); };
    shellSlots().initTranslationLanguages = [] { setTranslateLanguageList(defaultTranslateLanguageCodes()); };
    TutorialController::connectToShell();
    ConnectOcrToShell();
    SetOcrFeatureUsedReporter([](int feature) { emit Zorbel::instance()->sigFeatureUsed(feature); });
    shellSlots().initCommandRoad = &startCommandRoad;
    shellSlots().registerUrlScheme = [] { Zorbel::instance()->initUrlHandler(); };
    connectSecondStart(instance);
    shellSlots().areShortcutsSuspended = [] { return Zorbel::instance()->isDisableShortcuts(); };
    shellSlots().setShortcutsDisabled = [](bool disabled) { Zorbel::instance()->disableShortcuts(disabled); };
    shellSlots().conflictShortcutList = [] { return ZorbelActionManage::instance()->conflictShortcutList(); };
    shellSlots().runTrayAction = [](int action) {
        Zorbel *zorbel = Zorbel::instance();
        switch (action) {
        case MainApplication::Screenshot:
            zorbel->screenShotAndEdit();
            break;
        case MainApplication::PinToScreen:
            zorbel->screenShotAndPin();
            break;
        case MainApplication::ToggleShortcuts:
            zorbel->disableShortcuts(!zorbel->isDisableShortcuts());
            break;
        case MainApplication::HideShowPins:
            zorbel->hideOrShowAllPin();
            break;
        default:
            break;
        }
    };
    MainApplication::bindUpgradeSettings(&gSet.systemUpgradeMode, &gSet.systemUpgradeType);

    SettingsOwners &owners = settingsOwners();
    owners.setAutoRun = [](bool on) {
        if (ZorProgramManage *manager = ZorProgramManage::instance())
            manager->setAutoRun(on);
    };
    owners.applyProxy = &ApplyConfigProxyToAppliction;
    auto onApplication = [](void (MainApplication::*step)()) {
        return [step] {
            if (gMainApplication)
                (gMainApplication->*step)();
        };
    };
    owners.refreshThemeMode = onApplication(&MainApplication::refreshThemeMode);
    owners.refreshThemeFont = onApplication(&MainApplication::refreshThemeFont);
    owners.refreshThemeColor = onApplication(&MainApplication::refreshThemeColor);
    owners.refreshSystemTrayIcon = onApplication(&MainApplication::refreshSystemTrayIcon);
    owners.upgradeModeChanged = [](int mode) { ZorUpgrade::getInstance()->onUpgradeModeChanged(mode); };
    owners.upgradeTypeChanged = [](int type) { ZorUpgrade::getInstance()->onUpgradeTypeChanged(type); };
}

// What ends this start is told on standard error and, unless a script
// started it (nobody may be there to close a box), in a box.
void tellStartRefused(const QString &text, const QString &detail, bool interactive)
{
    // One name on the terminal: a text that starts with it has it already.
    const QString prefix = text.startsWith(QLatin1String("Zorbel ")) ? QString() : QStringLiteral("Zorbel: ");
    std::fputs(QStringLiteral("%1%2%3; this start ends\n").arg(prefix, text, detail).toLocal8Bit().constData(),
               stderr);
    if (interactive) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Zorbel"), text, QMessageBox::Ok);
        box.exec();
    }
}

// A program on another display holds the data folder: it will not end for
// this start, so the user is told at once, on this display too.
bool refuseStartFromOtherDisplay(const ZorDataFolderLock &lock, bool interactive)
{
    const QString holder = ZorSingleInstance::displayName(lock.holderDisplay());
    const QString own = ZorSingleInstance::displayName(qEnvironmentVariable("DISPLAY"));
    if (holder.isEmpty() || holder == own)
        return false;
    tellStartRefused(QStringLiteral("Zorbel already runs on display %1 with this data folder").arg(holder),
                     QStringLiteral(" (pid %1)").arg(lock.holderPid()), interactive);
    return true;
}

// A "-r" script or "-f" file: run from a terminal or a job, not by a click.
bool startedByScript(const QStringList &arguments)
{
    const QString first = arguments.value(0);
    return first == QLatin1String("-r") || first == QLatin1String("-f");
}

} // namespace

int main(int argc, char *argv[])
{
    InitializeBeforeQApp(argc, argv);

    // One program per user: a second start hands over before it connects to
    // the display or builds anything, and ends here.
    QStringList arguments;
    bool interactive = true;
    {
        QCoreApplication handOver(argc, argv);
        const QStringList given = QCoreApplication::arguments().mid(1);
        const ZorStartArguments request = ZorStartArguments::parse(given);
        if (request.kind != ZorStartArguments::Start)
            return answerWithoutStarting(request);
        // The socket's name comes from the display's: a DISPLAY that names
        // none is told before anything is handed over.
        const QString displayProblem = ZorX11Display::nameProblem(given);
        if (!displayProblem.isEmpty()) {
            std::fprintf(stderr, "Zorbel: %s\n", qPrintable(displayProblem));
            return ZorExitCode::kFailure;
        }
        interactive = !startedByScript(given);
        arguments = AbsoluteStartArguments(given);
        const QString socketPath = ZorSingleInstance::defaultSocketPath();
        const ZorSingleInstance::HandOver handed = handOverToRunning(socketPath, arguments);
        if (handed.status != ZorSingleInstance::HandOver::NoneListening)
            return ZorSecondStartReport::finish(handed, socketPath, kHandOverWaitMs);
        // Qt's X11 platform ends the program with an abort when it cannot
        // connect: this start says why instead.
        const QString connectProblem = ZorX11Display::connectProblem(given);
        if (!connectProblem.isEmpty()) {
            std::fprintf(stderr, "Zorbel: %s\n", qPrintable(connectProblem));
            return ZorExitCode::kFailure;
        }
        // The environment is set while this is the only thread: a change
        // later races every other thread's reads of it.
        useOwnScratchFolder();
    }

    auto app = std::make_unique<QApplication>(argc, argv);
    // Before anything else follows the screens: a monitor plugged in later
    // gets its ratio before the program meets it.
    ZorScreenChanges::instance();
    // Before any image is read: Qt's plug-in loader keeps the plug-ins it met
    // first, and the program's AVIF handler must come before the system's.
    shellSlots().initImageFormats = [] { ZorImageFormats::Initialize(); };
    shellSlots().initImageFormats();
    // The lower libraries know no window system; this gives them X11.
    zorRegisterPlatformHooks();
    QApplication::setApplicationVersion(QStringLiteral(ZORBEL_VERSION));

    app->installEventFilter(new ZorEventFilter(app.get()));
    InstallSyntheticEventFilter();
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &shutDownBackgroundWork);

    // A start that came in meanwhile holds the socket: hand over to it.
    // Starts that come once it listens wait until this program can run
    // what they ask.
    ZorSingleInstance instance(ZorSingleInstance::defaultSocketPath());
    instance.holdUntilOpened();
    if (!instance.listen())
        return ZorSecondStartReport::finish(handOverToRunning(instance.socketPath(), arguments), instance.socketPath(),
                                            kHandOverWaitMs);
    // A start whose runtime folder differs cannot reach the socket above; it
    // meets the running program at the data folder's lock instead.
    ZorDataFolderLock dataFolderLock(getAppRootPath());
    const bool lockedAtOnce = dataFolderLock.tryLock(0);
    if (!lockedAtOnce && refuseStartFromOtherDisplay(dataFolderLock, interactive))
        return 1;
    if (!lockedAtOnce && !dataFolderLock.tryLock(ZorDataFolderLock::kEndingProgramWaitMs)) {
        const QString problem = dataFolderLock.problem();
        if (!problem.isEmpty()) {
            tellStartRefused(QStringLiteral("Zorbel cannot start: %1 (its data folder %2)")
                                 .arg(problem, dataFolderLock.folder()),
                             QString(), interactive);
            return 1;
        }
        const QString text = QStringLiteral("Zorbel: another Zorbel already runs on this data folder (pid %1); "
                                            "it keeps running, this start ends\n")
                                 .arg(dataFolderLock.holderPid());
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 1;
    }
    instance.setHandler(&onSecondStart);
    // This start's own script runs once the program is ready, before the
    // starts that came meanwhile; what it prints and why it failed reach
    // this start's terminal.
    if (!arguments.isEmpty()) {
        instance.keepOwn(arguments, [](const ZorSecondStartVerdict &verdict) {
            ZorSingleInstance::HandOver ran;
            ran.status = ZorSingleInstance::HandOver::Delivered;
            ran.answer = ZorSingleInstance::HandOver::Answered;
            ran.verdict = verdict;
            ZorSecondStartReport::finish(ran, QString(), 0);
        });
    }
    shellSlots().releaseInstanceChannel = [&instance] { instance.release(); };

    shellSlots().initAccount = [] {
        InitAccountLibrary([](const QString &page) {
            if (shellSlots().openConfigurationWindow)
                shellSlots().openConfigurationWindow(page);
        });
    };
    InitializeAfterQApp();
    // Whatever road opens a window for the user, it comes above the pins.
    LiftUserWindowsWhenShown();
    // A pending upgrade goes to the installer, which restarts the program.
    if (ZorUpgrade::CheckAndRunUpgrade())
        return 0;

    ZorQuitSignalHandler signalHandler;
    connectApplicationSteps(instance);
    auto application = std::make_unique<MainApplication>();
    // Switching shortcuts from a script updates the check mark and the icon.
    QObject::connect(ZorbelActionManage::instance(), &ZorbelActionManage::sigConfigEnableChanged, application.get(), [] {
        if (gMainApplication)
            gMainApplication->onShortcutsSwitched();
    });
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const int code = app->exec();

    // Every quit road ends here: the pins write their state while the
    // windows still exist.
    PinWindowRoute::release();
    shutDownBackgroundWork();
    if (shellSlots().deleteCommandObject)
        shellSlots().deleteCommandObject();
    application.reset();
    ZorScreenManager::release();
    shellSlots().releaseInstanceChannel = nullptr;
    shellSlots().executePendingScript = nullptr;
    app.reset();
    // What the quit keeps is written by now. A reading still running has
    // nothing to keep, but the exit's destructors would wait for it or pull
    // its models from under it: the process ends without them.
    if (gReadingLeftRunning) {
        // Each log record is on the disk as it is written.
        qInfo("[main] A reading is still running: the process ends without waiting for it");
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}
