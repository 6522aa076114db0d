// Zorbel's program entry: brings up the services in start-up order and runs
// the event loop. The program keeps running without windows; it quits from
// the tray menu or a script command.

#include "confstorage.h"
#include "zorbel.h"
#include "zorbelactionmanage.h"
#include "zorbelicon.h"
#include "zorbelscript.h"
#include "zorbugreport.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zorplatformhooks.h"
#include "zorscreenmanager.h"
#include "zorstyletheme.h"
#include "zorupgrade.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Plug-ins come from Qt's own folders, never from the caller's environment.
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");

    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZORBEL_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // The lower libraries know no window system; this gives them X11.
    zorRegisterPlatformHooks();

    fileUtilsInit();
    LocalStorage.init(getAppRootPath(QStringLiteral("LocalStorage.data")));
    ZorbelIcon::Init();
    ZorMetaDataClass::instance();
    // A pending upgrade goes to the installer, which restarts the program.
    if (ZorUpgrade::CheckAndRunUpgrade())
        return 0;

    // Uploading follows the user's statistics setting, which starts off.
    InitBugReport(false);
    ZorScreenManager::init({nullptr, nullptr});
    ZorStyleTheme::instance();

    // The global actions are presets of the settings store: the manager
    // declares them before the settings file is read.
    ConfStorage::instance()->mLocalSaveFile = getConfigFilePath();
    ZorbelActionManage::instance();
    ConfStorage::instance()->loadLocalConfFile();
    Zorbel::instance()->initUrlHandler();

    // Delayed initialisation, once the event loop runs.
    QTimer::singleShot(500, &app, [] { cleanTempFiles(); });

    const int code = app.exec();
    ConfStorage::instance()->saveToLocalConfFile();
    ZorbelScript::release();
    ZorbelActionManage::deinit();
    LocalStorage.save();
    ZorScreenManager::release();
    return code;
}
