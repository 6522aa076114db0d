// Zorbel's program entry: brings up the services in start-up order, runs the
// event loop and takes them down again. The program keeps running without
// windows; it quits from the tray menu, a script command or a termination
// signal.

#include "mainapplication.h"
#include "threadworker.h"
#include "zoreventfilter.h"
#include "zorquit.h"
#include "zorshellslots.h"
#include "zorsingleinstance.h"
#include "zorstartup.h"
#include "zorsyntheticinputfilter.h"

#include "zorappintegration.h"
#include "zorplatformhooks.h"
#include "zorscreenmanager.h"
#include "zorupgrade.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

void shutDownBackgroundWork()
{
    if (shellSlots().shutdownOcr)
        shellSlots().shutdownOcr();
    ThreadWorker::releaseGlobalInstance();
}

// A second start hands its arguments to the first: none is a plain reopen.
void onSecondStart(const QStringList &arguments)
{
    if (arguments.isEmpty())
        MacOSUtils::handleReopen();
    else if (shellSlots().handleArguments)
        shellSlots().handleArguments(arguments);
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
    InstallSyntheticEventFilter();
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &shutDownBackgroundWork);

    // One program per user: a second start hands over and ends here.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    ZorSingleInstance instance(ZorSingleInstance::defaultSocketPath());
    if (ZorSingleInstance::sendToRunning(instance.socketPath(), arguments))
        return 0;
    if (!instance.listen()) {
        if (ZorSingleInstance::sendToRunning(instance.socketPath(), arguments))
            return 0;
        std::fputs("Zorbel: another instance holds the instance socket and does not answer\n", stderr);
        return 1;
    }
    QObject::connect(&instance, &ZorSingleInstance::sigMessageReceived, &onSecondStart);
    shellSlots().releaseInstanceChannel = [&instance] { instance.release(); };

    InitializeAfterQApp();
    if (shellSlots().initImageFormats)
        shellSlots().initImageFormats();
    // A pending upgrade goes to the installer, which restarts the program.
    if (ZorUpgrade::CheckAndRunUpgrade())
        return 0;

    ZorQuitSignalHandler signalHandler;
    std::unique_ptr<QObject> application = shellSlots().createApplication
        ? shellSlots().createApplication()
        : std::make_unique<MainApplication>();
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const int code = app->exec();

    shutDownBackgroundWork();
    if (shellSlots().deleteCommandObject)
        shellSlots().deleteCommandObject();
    application.reset();
    ZorScreenManager::release();
    shellSlots().releaseInstanceChannel = nullptr;
    app.reset();
    return code;
}
