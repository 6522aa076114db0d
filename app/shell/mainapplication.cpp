#include "mainapplication.h"
#include "zorstartedprogram.h"
#include "zortraydockwatch.h"
#include "zortraypaintwatch.h"

#include "codepreheatwindow.h"
#include "networkproxyutils.h"
#include "qwindowsmsgrecv.h"
#include "trayiconengine.h"
#include "zorquit.h"
#include "zorunsavedpinsatquit.h"
#include "zorshellsettings.h"
#include "zorshellslots.h"
#include "zorstartup.h"
#include "zorstreamtypes.h"
#include "zorsystemtheme.h"

#include "kvconfmanage.h"
#include "zorappintegration.h"
#include "zorbugreport.h"
#include "zorcolorpalette.h"
#include "zordeviceinfo.h"
#include "zorfileutils.h"
#include "zorfontfamilies.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zornotification.h"
#include "zorpixelratio.h"
#include "zorprogrammanage.h"
#include "zorscreenmanager.h"
#include "zorservicesettings.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"
#include "zorupgrade.h"
#include "zw2themecontrol.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSurfaceFormat>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

MainApplication *gMainApplication = nullptr;

namespace {

void runStep(const std::function<void()> &step)
{
    if (step)
        step();
}

void openConfiguration(const QString &page)
{
    if (shellSlots().openConfigurationWindow)
        shellSlots().openConfigurationWindow(page);
}

const QString kPendingSettingsPage = QStringLiteral("OpenConfigurationAfterStart");
// The shortcuts another program held when the user was last told of it.
const char kShortcutConflictToldKey[] = "Shortcut.ConflictTold";
const QString kProxySetting = QStringLiteral("System.Network Proxy.NetworkProxy");
const QString kUpgradeMode = QStringLiteral("System.Update.UpgradeMode");
const QString kUpgradeType = QStringLiteral("System.Update.UpgradeMode.UpgradeType");

// The update manager reads the update settings at every use: the settings
// record's members once the program binds them, else values read at start.
int gUpgradeModeRead = 1;
int gUpgradeTypeRead = 0;
int *gUpgradeMode = nullptr;
int *gUpgradeType = nullptr;
// The code-preheat window runs only in builds that switch it on; no setting
// or writer exists for it on this platform.
constexpr bool kCodePreheat = false;
// The colour palette keeps the address and reads the accent colour there.
QColor gAccentColor(0x33, 0x88, 0xff);

} // namespace

MainApplication::MainApplication()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    format.setColorSpace(QSurfaceFormat::sRGBColorSpace);
    QSurfaceFormat::setDefaultFormat(format);
    gMainApplication = this;
    // The desktop's appearance tints the icon: asked first, so the answer has
    // usually come by the icon's first paint, which does not wait for it.
    askSystemThemeType(this, [this] { refreshSystemTrayIcon(); });

    initQVariantUtils();
    runStep(shellSlots().initSettings);
    // Crash reports are uploaded only with usage statistics on in the
    // mainland region.
    InitBugReport(shellSetting<bool>(ShellSettingKeys::ShareAnalytics, false)
        && ZorMetaDataClass::instance()->region == QLatin1String("cn"));

    ZorProgramManage::InitParams lifecycle;
    lifecycle.autoRun = shellSetting<bool>(ShellSettingKeys::RunAfterBoot, false);
    lifecycle.preheatPath = QStringLiteral(":/windows/Preheatfiles");
    lifecycle.quitCallback = &requestQuit;
    ZorProgramManage::init(lifecycle);

    runStep(shellSlots().initTranslationLanguages);
    if (shellSetting<QString>(kProxySetting, QString()).isEmpty())
        ApplyConfigProxyToAppliction();
    ZorScreenManager::init({nullptr, nullptr});
    runStep(shellSlots().prepareRecordingRecovery);

    m_trayIcon = new QSystemTrayIcon(this);
    ZorTrayDockWatch::keepDocked(m_trayIcon);
    initTrayMenu();
    refreshSystemTrayIcon();
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        onTrayIconActivated(int(reason));
    });
    refreshSystemTrayToolTips();

    // What a hot key needs is ready with the icon; the rest follows it.
    runStep(shellSlots().initCommandRoad);
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, &MainApplication::refreshStyle);
    connect(KvConf::KvConfManage::instance(), &KvConf::KvConfManage::sigLanguageChange, this,
        &MainApplication::onLanguageChanged);
    connect(this, &MainApplication::sigRetranslateUi, this, &MainApplication::retranslateUi);
    m_lastPixelRatio = getPixelRatio();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete m_tutorial.data(); });
    ZorTrayPaintWatch::whenPainted(m_trayIcon, this, [this] { startAfterTrayIcon(); });
}

void MainApplication::startAfterTrayIcon()
{
    m_startSteps = {
        [] { InitProgramFonts(); },
        [] { runStep(shellSlots().settleFontSettings); },
        [] { runStep(shellSlots().initOcrLanguages); },
        [] { runStep(shellSlots().openPinDatabase); },
        [] { runStep(shellSlots().registerUrlScheme); },
        [this] {
            refreshThemeMode();
            refreshThemeColor();
            refreshThemeFont();
            ZorStyleTheme::instance()->loadMainQss();
        },
        [this] { connectSystemEvents(); },
        [this] {
            checkShortcutConflict();
            if (kCodePreheat)
                new CodePreheatWindow;
        },
        [] { runStep(shellSlots().restorePins); },
        [this] {
            ZorColorPalette::setMainThemeColor(&gAccentColor);
            SetDockClickHandler([this] { onRepeatedStart(); });
            runStep(shellSlots().refreshDesktopBar);
        },
        [this] {
            if (shellSlots().createTutorial)
                m_tutorial = shellSlots().createTutorial(this);
            QTimer::singleShot(kDelayInitMs, this, &MainApplication::delayInit);
        },
    };
    runNextStartStep();
}

void MainApplication::runNextStartStep()
{
    if (m_startSteps.isEmpty())
        return;
    const std::function<void()> step = m_startSteps.takeFirst();
    step();
    if (m_startSteps.isEmpty())
        m_startStepsDone = true;
    else
        QTimer::singleShot(0, this, &MainApplication::runNextStartStep);
}

// The desktop's theme, tray theme, display and session changes.
void MainApplication::connectSystemEvents()
{
    QWindowsMsgRecv *receiver = QWindowsMsgRecv::instance();
    connect(receiver, &QWindowsMsgRecv::sigSystemThemeChanged, this, &MainApplication::refreshThemeMode);
    connect(receiver, &QWindowsMsgRecv::sigSystemTrayThemeChanged, this, [this] {
        if (shellSetting<QString>(ShellSettingKeys::TrayIcon, QStringLiteral("auto")) == QLatin1String("auto"))
            refreshSystemTrayIcon();
    });
    connect(receiver, &QWindowsMsgRecv::sigDisplayChanged, this, &MainApplication::onDisplayChanged);
    connect(receiver, &QWindowsMsgRecv::sigSystemSessionUnlocked, this, &MainApplication::onSessionUnlocked);
}

MainApplication::~MainApplication()
{
    delete m_tutorial.data();
    SetDockClickHandler({});
    QWindowsMsgRecv::release();
    delete m_trayMenu;
    if (gMainApplication == this)
        gMainApplication = nullptr;
}

void MainApplication::delayInit()
{
    InitializeDelayed1s();
    ZorUpgrade::CheckUpgradeSuccess();
    runStep(shellSlots().fetchUserInfo);
    runStep(shellSlots().startSettingsSync);

    if (!gUpgradeMode) {
        gUpgradeModeRead = shellSetting<int>(kUpgradeMode, 1);
        gUpgradeTypeRead = shellSetting<int>(kUpgradeType, 0);
        gUpgradeMode = &gUpgradeModeRead;
        gUpgradeType = &gUpgradeTypeRead;
    }
    ZorUpgrade *upgrade = ZorUpgrade::getInstance();
    upgrade->init({gUpgradeMode, gUpgradeType, &requestQuit});
    connect(upgrade, &ZorUpgrade::sigUpgradeFileReady, this, [this] {
        if (m_restartToUpdate)
            m_restartToUpdate->setVisible(ZorUpgrade::getInstance()->isRestartToUpdateAvailable());
    });
    connect(upgrade, &ZorUpgrade::sigUpgradePlanCanceled, this, [this] {
        if (m_restartToUpdate)
            m_restartToUpdate->setVisible(false);
    });
    upgrade->checkNewVersion(false);

    if (LocalStorage.contains(kPendingSettingsPage)) {
        openConfiguration(LocalStorage.get(kPendingSettingsPage).toString());
        LocalStorage.remove(kPendingSettingsPage);
    }
    cleanTempFiles();
    runStep(shellSlots().promptRecordingRecovery);
    if (shellSlots().isFirstRun && shellSlots().isFirstRun())
        runStep(shellSlots().showTutorialOnFirstRun);
    runStep(shellSlots().executePendingScript);
}

void MainApplication::bindUpgradeSettings(int *mode, int *type)
{
    gUpgradeMode = mode;
    gUpgradeType = type;
}

int MainApplication::themeModeFor(int setting, int systemTheme)
{
    if (setting == 2)
        return systemTheme == SystemThemeDark ? 1 : 0;
    return setting == 0 ? 0 : 1;
}

QString MainApplication::userGuideUrl()
{
    const bool mainland = ZorMetaDataClass::instance()->region == QLatin1String("cn");
    return ZorServiceSettings::value(mainland ? ZorServiceSettings::WebOriginCn : ZorServiceSettings::WebOriginIntl)
        + QStringLiteral("/docs/start/quick-start");
}

void MainApplication::checkShortcutConflict()
{
    if (!shellSlots().conflictShortcutList
        || (shellSlots().areShortcutsSuspended && shellSlots().areShortcutsSuspended()))
        return;
    // Told once for the same keys held: a desktop that holds a default key
    // holds it at every start, and the user has been told which and by whom.
    const QString conflicts = shellSlots().conflictShortcutList().join(QStringLiteral(", "));
    const QString told = LocalStorage.get(QLatin1String(kShortcutConflictToldKey)).toString();
    if (conflicts == told)
        return;
    if (conflicts.isEmpty()) {
        LocalStorage.remove(QLatin1String(kShortcutConflictToldKey));
        LocalStorage.saveSoon();
        return;
    }
    LocalStorage.set(QLatin1String(kShortcutConflictToldKey), conflicts);
    LocalStorage.saveSoon();
    ShowTrayMessage(tr("Shortcut conflict"),
        tr("Another program holds the shortcut of %1, so Zorbel cannot use it. Select Config to choose another.")
            .arg(conflicts),
        TrayMessageType::Warning, tr("Config"), [] { openConfiguration(QStringLiteral("Shortcuts/Actions")); });
}

void MainApplication::onRepeatedStart()
{
    ZorNotificationParams params;
    params.title = tr("Repeat run");
    params.message = tr("There is already a Zorbel program running");
    params.mainButtonText = tr("Configuration");
    params.duration = kRepeatRunDurationMs;
    params.onMainButton = [] { openConfiguration(QString()); };
    ZorNotificationShow(params);
}

void MainApplication::refreshStyle()
{
    ZorStyleTheme::instance()->loadMainQss();
}

void MainApplication::refreshThemeMode()
{
    const int mode = themeModeFor(shellSetting<int>(ShellSettingKeys::ThemeMode, 2), getSystemThemeType(false));
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    ZorWidget2::ThemeControl::instance()->setThemeMode(ZorWidget2::ThemeControl::ColorThemeMode(mode));
}

void MainApplication::refreshThemeColor()
{
    gAccentColor = shellSetting<QColor>(ShellSettingKeys::ThemeColor, QColor(0x33, 0x88, 0xff));
    ZorStyleTheme::instance()->setDarkMainColor(gAccentColor);
    ZorStyleTheme::instance()->setLightMainColor(gAccentColor);
    ZorWidget2::ThemeControl::instance()->setAccentColor(gAccentColor);
}

void MainApplication::refreshThemeFont()
{
    QString family = shellSetting<QString>(ShellSettingKeys::ThemeFont, GetDefaultFontFamily());
    if (!GetAvailableFontFamilies().contains(family, Qt::CaseSensitive)) {
        family = GetDefaultFontFamily();
        if (ConfStorage::instance()->mConfValues.contains(ShellSettingKeys::ThemeFont))
            ConfStorage::instance()->set<QString>(ShellSettingKeys::ThemeFont, family);
    }
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    theme->setMainFont(family);
    ZorWidget2::ThemeControl::instance()->setFont(QFont(theme->currentVarMap().value(theme->FontMain)));
}

void MainApplication::onDisplayChanged()
{
    ZorScreenManager::instance()->refresh();
    const double ratio = getPixelRatio();
    if (m_lastPixelRatio != 0.0 && !qFuzzyCompare(m_lastPixelRatio, ratio))
        ZorStyleTheme::instance()->loadMainQss();
    m_lastPixelRatio = ratio;
    if (shellSlots().desktopBarDisplayChanged)
        shellSlots().desktopBarDisplayChanged();
}

void MainApplication::onLanguageChanged()
{
    emit sigRetranslateUi();
}

void MainApplication::restartToUpgrade()
{
    ZorUpgrade::getInstance()->restartToUpdate();
}

void MainApplication::onSessionUnlocked()
{
    ZorScreenManager::instance()->refresh();
    ZorUpgrade::getInstance()->onSessionUnlocked();
}

bool MainApplication::isTrayIconVisible() const
{
    return m_trayIcon && m_trayIcon->isVisible();
}

QMenu *MainApplication::createTrayMenu()
{
    auto *menu = new QMenu;
    ZorWidget::PrepareThemedMenu(menu);
    return menu;
}

void MainApplication::initTrayMenu()
{
    m_trayMenu = createTrayMenu();

    if (shellSlots().addGlobalActions) {
        shellSlots().addGlobalActions(m_trayMenu);
        m_trayMenu->addSeparator();
    }
    if (shellSlots().areShortcutsSuspended && shellSlots().setShortcutsDisabled) {
        m_disableShortcut = m_trayMenu->addAction(QString());
        m_disableShortcut->setCheckable(true);
        m_disableShortcut->setChecked(shellSlots().areShortcutsSuspended());
        connect(m_disableShortcut, &QAction::triggered, this, [](bool checked) {
            shellSlots().setShortcutsDisabled(checked);
        });
        m_trayMenu->addSeparator();
    }
    if (shellSlots().addPinMenus)
        shellSlots().addPinMenus(m_trayMenu);
    if (shellSlots().showClearRecordDialog)
        m_clearRecord = m_trayMenu->addAction(QString(), this, [] { shellSlots().showClearRecordDialog(); });
    // The settings window's entry appears once the window exists.
    if (shellSlots().openConfigurationWindow) {
        m_configuration = m_trayMenu->addAction(QString(), this, [] { openConfiguration(QString()); });
        m_trayMenu->addSeparator();
    }
    m_userGuide = m_trayMenu->addAction(QString(), this, [] { ZorStartedProgram::openUrl(QUrl(userGuideUrl())); });
    m_restartToUpdate = m_trayMenu->addAction(QString(), this, &MainApplication::restartToUpgrade);
    m_restartToUpdate->setVisible(false);
    m_exit = m_trayMenu->addAction(QString(), this, &MainApplication::onExitMenuClick);
    m_trayIcon->setContextMenu(m_trayMenu);
    retranslateUi();
}

void MainApplication::retranslateUi()
{
    runStep(shellSlots().retranslateGlobalActions);
    if (m_clearRecord)
        m_clearRecord->setText(tr("Clear record"));
    if (m_configuration)
        m_configuration->setText(tr("Configuration"));
    if (m_disableShortcut)
        m_disableShortcut->setText(tr("Disable shortcut"));
    m_restartToUpdate->setText(tr("Restart to update"));
    m_exit->setText(tr("Exit"));
    m_userGuide->setText(tr("User Guide"));
}

void MainApplication::refreshSystemTrayIcon()
{
    if (!m_trayIcon)
        return;
    const QString setting = shellSetting<QString>(ShellSettingKeys::TrayIcon, QStringLiteral("auto"));
    if (setting != QLatin1String("hide")) {
        QIcon icon(new TrayIconEngine);
        // A template image where the tray tints icons itself.
        icon.setIsMask(setting == QLatin1String("auto"));
        m_trayIcon->setIcon(icon);
    }
    m_trayIcon->setVisible(setting != QLatin1String("hide"));
}

void MainApplication::onShortcutsSwitched()
{
    if (m_disableShortcut && shellSlots().areShortcutsSuspended) {
        const bool disabled = shellSlots().areShortcutsSuspended();
        if (m_disableShortcut->isChecked() != disabled)
            m_disableShortcut->setChecked(disabled);
    }
    refreshSystemTrayIcon();
}

void MainApplication::refreshSystemTrayToolTips()
{
    if (m_trayIcon)
        m_trayIcon->setToolTip(QStringLiteral("Zorbel v%1").arg(ZorVersion3Part(QString())));
}

void MainApplication::onExitMenuClick()
{
    const ZorUnsavedPinsAtQuit::Answer answer
        = ZorUnsavedPinsAtQuit::ask({shellSlots().unsavedPinChanges, shellSlots().savePinPicturesElsewhere});
    if (!ZorUnsavedPinsAtQuit::quitGoesOn(answer))
        return;
    if (m_trayIcon) {
        m_trayIcon->hide();
        m_trayIcon->deleteLater();
        m_trayIcon = nullptr;
    }
    QTimer::singleShot(0, this, &requestQuit);
}

void MainApplication::onTrayIconActivated(int reason)
{
    switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::DoubleClick:
        if (m_singleClickTimer)
            m_singleClickTimer->stop();
        m_pendingTrayAction = NoAction;
        executeTrayAction(shellSetting<int>(ShellSettingKeys::TrayDoubleClick, NoAction));
        break;
    case QSystemTrayIcon::MiddleClick:
        executeTrayAction(shellSetting<int>(ShellSettingKeys::TrayMiddleClick, PinToScreen));
        break;
    case QSystemTrayIcon::Trigger: {
        const int action = shellSetting<int>(ShellSettingKeys::TraySingleClick, Screenshot);
        if (action == NoAction)
            break;
        if (shellSetting<int>(ShellSettingKeys::TrayDoubleClick, NoAction) == NoAction) {
            executeTrayAction(action);
            break;
        }
        // Waits whether a double click follows.
        m_pendingTrayAction = action;
        if (!m_singleClickTimer) {
            m_singleClickTimer = new QTimer(this);
            m_singleClickTimer->setSingleShot(true);
            m_singleClickTimer->setInterval(kSingleClickWaitMs);
            connect(m_singleClickTimer, &QTimer::timeout, this, [this] {
                const int pending = m_pendingTrayAction;
                m_pendingTrayAction = NoAction;
                executeTrayAction(pending);
            });
        }
        m_singleClickTimer->start();
        break;
    }
    default:
        break;
    }
}

void MainApplication::executeTrayAction(int action)
{
    switch (action) {
    case OpenConfiguration:
        openConfiguration(QString());
        break;
    case Screenshot:
    case PinToScreen:
    case ToggleShortcuts:
    case HideShowPins:
        if (shellSlots().runTrayAction)
            shellSlots().runTrayAction(action);
        break;
    default:
        break;
    }
}
