// Zorbel's program entry: brings up the services in start-up order, runs the
// event loop and takes them down again. The program keeps running without
// windows; it quits from the tray menu, a script command or a termination
// signal.

#include "threadworker.h"
#include "zoreventfilter.h"
#include "zorquit.h"
#include "zorshellslots.h"
#include "zorstartup.h"
#include "zorstreamtypes.h"

#include "settingsowners.h"
#include "zorbel.h"
#include "zorbelactionmanage.h"
#include "zorbelscript.h"
#include "zorbugreport.h"
#include "zorfileutils.h"
#include "zormetadataclass.h"
#include "zorplatformhooks.h"
#include "zorscreenmanager.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zorupgrade.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace {

void shutDownBackgroundWork()
{
    if (shellSlots().shutdownOcr)
        shellSlots().shutdownOcr();
    ThreadWorker::releaseGlobalInstance();
}

// The global actions are presets of the settings store: the registry asks
// the manager to declare them before it reads the settings file.
void connectCommandRoadToSettings()
{
    settingsOwners().createShortcutManagers = [] { ZorbelActionManage::instance(); };
    settingsOwners().loadLegacyGlobalActions = [] { ZorbelActionManage::instance()->loadOldConfig(); };
}

// Scripts quit through the shell's orderly quit.
void startCommandRoad()
{
    Zorbel::instance()->setShutdownSteps(&quitApplication);
    Zorbel::instance()->initUrlHandler();
    shellSlots().onUrlHandler = [](const QString &url) { Zorbel::instance()->onUrlHandler(url); };
    shellSlots().deleteCommandObject = [] {
        ZorbelScript::release();
        ZorbelActionManage::deinit();
    };
}

// The services the application object brings up, for as long as the program
// has none: region, stream types, settings, crash reporting, screens, theme,
// and the delayed start 500 ms later.
void startWithoutApplicationObject(QApplication &app)
{
    ZorMetaDataClass::instance();
    initQVariantUtils();
    connectCommandRoadToSettings();
    InitConfManage();
    // Uploading follows the user's statistics setting, which starts off.
    InitBugReport(false);
    ZorScreenManager::init({nullptr, nullptr});
    ZorStyleTheme::instance();
    startCommandRoad();
    QTimer::singleShot(500, &app, [] {
        InitializeDelayed1s();
        cleanTempFiles();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    InitializeBeforeQApp(argc, argv);

    auto app = std::make_unique<QApplication>(argc, argv);
    // The lower libraries know no window system; this gives them X11.
    zorRegisterPlatformHooks();
    QApplication::setApplicationVersion(QStringLiteral(ZORBEL_VERSION));

    app->installEventFilter(new ZorEventFilter(app.get()));
    if (shellSlots().installSyntheticEventFilter)
        shellSlots().installSyntheticEventFilter();
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &shutDownBackgroundWork);

    InitializeAfterQApp();
    if (shellSlots().initImageFormats)
        shellSlots().initImageFormats();
    // A pending upgrade goes to the installer, which restarts the program.
    if (ZorUpgrade::CheckAndRunUpgrade())
        return 0;

    ZorQuitSignalHandler signalHandler;
    std::unique_ptr<QObject> application;
    if (shellSlots().createApplication)
        application = shellSlots().createApplication();
    else
        startWithoutApplicationObject(*app);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const int code = app->exec();

    shutDownBackgroundWork();
    if (shellSlots().deleteCommandObject)
        shellSlots().deleteCommandObject();
    application.reset();
    ZorScreenManager::release();
    app.reset();
    return code;
}
