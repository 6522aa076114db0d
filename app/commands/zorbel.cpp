#include "zorbel.h"

#include "customscreenshot.h"
#include "pinhooks.h"
#include "pinwindowroute.h"
#include "screenrecordwindow.h"
#include "threadworker.h"
#include "zorappintegration.h"
#include "zorbelactionmanage.h"
#include "zorbelcommandroute.h"
#include "zorlogsanitizer.h"
#include "zormetadataclass.h"
#include "zorsecondstartverdict.h"
#include "zorstartedprogram.h"
#include "zorsystemcommand.h"
#include "zortoastsmessage.h"
#include "zorwindowlevel.h"

#include "kvconfmanage.h"
#include "zorauthapplication.h"
#include "zorlocalstorage.h"
#include "zormemoryutils.h"
#include "zorshellslots.h"
#include "zorupgrade.h"

#include <QCoreApplication>
#include <QCursor>
#include <QUrl>
#include <QWidget>
#include <QDateTime>
#include <QDebug>
#include <QProcess>
#include <QTimer>
#include <QVariant>

#include <algorithm>

#include <unistd.h>

namespace {

int depthIndex(Zorbel::TriggerFlag flag)
{
    return flag == Zorbel::TriggerGlobalAction ? 0 : 1;
}

// Program and arguments without a shell, so ";", "|" and "$( )" stay literal.
QStringList splitCommand(const QString &cmd, const char *method)
{
    const QStringList parts = QProcess::splitCommand(cmd);
    if (parts.isEmpty())
        qWarning().noquote() << QStringLiteral("[Zorbel::%1] Empty command, nothing to run").arg(QLatin1String(method));
    return parts;
}

} // namespace

Zorbel *Zorbel::instance()
{
    static Zorbel *zorbel = new Zorbel;
    return zorbel;
}

Zorbel::Zorbel()
    : m_asker(&AskWithMsgBox), m_forceExit([] { ::_exit(1); }),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setPermissionProvider(nullptr);
    setPermissionDialog(nullptr);
    // A pin closed by a global shortcut's command counts as a key request.
    pinHooks().isGlobalShortcutRunning = [] { return (Zorbel::instance()->triggerFlags() & TriggerGlobalAction) != 0; };
    m_minuteTimer = new QTimer(this);
    connect(m_minuteTimer, &QTimer::timeout, this, &Zorbel::onMinuteTaskTimeout);
    m_minuteTimer->start(60000);
    m_minuteTasks.refreshDesktopBar = [] {
        if (shellSlots().refreshDesktopBar)
            shellSlots().refreshDesktopBar();
    };
    m_minuteTasks.isSignedIn = [] { return ZorAuth::Application::instance()->isLogined(); };
    m_minuteTasks.refreshUserInfo = [] { ZorAuth::Application::instance()->fetchUserInfo(false); };
    m_minuteTasks.checkNewVersion = [] { ZorUpgrade::getInstance()->checkNewVersion(false); };
    // Every later run reads false, while this one keeps reporting true. A
    // store that could not be read says nothing of earlier runs.
    m_firstRun = LocalStorage.wasRead() && LocalStorage.get(QStringLiteral("IsFirstRun"), true).toBool();
    if (m_firstRun)
        LocalStorage.set(QStringLiteral("IsFirstRun"), false);
    ZorCommandRoute::registerInstance(new ZorbelCommandRoute);
    // A closed capture has freed its grabs, pictures and windows: the
    // allocator hands those pages back to the system at once and again after
    // the deferred deletions.
    connect(this, &Zorbel::sigScreenShotFinished, this, [] { ScheduleMemoryPressureRelief(); });
}

Zorbel::~Zorbel()
{
    ZorCommandRoute::release();
    delete m_longShotWindow;
    delete m_shotWindow;
}

void Zorbel::onMinuteTaskTimeout()
{
    ++m_minuteCount;
    if (m_minuteCount % 5 == 1) {
        if (m_minuteTasks.syncSettings)
            m_minuteTasks.syncSettings();
        if (m_minuteTasks.refreshDesktopBar)
            m_minuteTasks.refreshDesktopBar();
    }
    if (m_minuteCount % 600 != 599)
        return;
    qWarning() << "Minute Task: Ten Hour Timer Triggered";
    if (m_minuteTasks.isSignedIn && m_minuteTasks.isSignedIn()) {
        qWarning() << "Time Task: Refresh User Info";
        if (m_minuteTasks.refreshUserInfo)
            m_minuteTasks.refreshUserInfo();
    }
    qWarning() << "Time Task: Check for New Version";
    if (m_minuteTasks.checkNewVersion)
        m_minuteTasks.checkNewVersion();
    qWarning() << "Time Task: Ten Hour Timer Finished";
}

void Zorbel::initUrlHandler()
{
    RegisterUrlScheme(QStringLiteral("zorbel"), QStringLiteral("Zorbel"));
}

quint32 Zorbel::triggerFlags() const
{
    quint32 flags = 0;
    if (m_triggerDepth[0] > 0)
        flags |= TriggerGlobalAction;
    if (m_triggerDepth[1] > 0)
        flags |= TriggerScript;
    return flags;
}

void Zorbel::beginTrigger(TriggerFlag flag)
{
    ++m_triggerDepth[depthIndex(flag)];
}

void Zorbel::endTrigger(TriggerFlag flag)
{
    int &depth = m_triggerDepth[depthIndex(flag)];
    depth = qMax(0, depth - 1);
}

void Zorbel::setShutdownSteps(std::function<void()> steps)
{
    m_shutdownSteps = std::move(steps);
}

void Zorbel::setWatchdog(int timeoutMs, std::function<void()> forceExit)
{
    m_watchdogMs = timeoutMs;
    m_forceExit = std::move(forceExit);
}

// Only the login callback is taken from a URL; nothing in a URL is ever run.
void Zorbel::onUrlHandler(QString url)
{
    if (url.startsWith(QLatin1String("zorbel://login"))) {
        if (qApp)
            qApp->setProperty("LoginCallback", url);
        return;
    }
    qInfo().noquote() << "[Zorbel::onUrlHandler] Ignored url " + ZorLogSanitizer::SafeUrlForLog(url);
}

void Zorbel::quit()
{
    if (m_quitting) {
        qWarning() << "[Zorbel::quit] Quit already in progress";
        return;
    }
    m_quitting = true;
    qWarning() << "[Zorbel::quit] Zorbel is quitting";
    startQuitWatchdog(m_watchdogMs, m_forceExit);
    if (m_shutdownSteps)
        m_shutdownSteps();
    // Pins close with their manager before the event loop ends.
    PinWindowRoute::release();
    QCoreApplication::processEvents();
    QCoreApplication::quit();
}

void Zorbel::runSystem(QString cmd)
{
    QStringList parts = splitCommand(cmd, "runSystem");
    if (parts.isEmpty())
        return;
    const QString program = parts.takeFirst();
    if (!ZorStartedProgram::startDetached(program, parts))
        qWarning().noquote() << "[Zorbel::runSystem] Failed to start " + ZorLogSanitizer::SafePathForLog(program);
}

// The script gets the command's code, its standard error as `error` and its
// standard output, each cut to an answer's size; a command stopped early
// leaves `code` -1 and says why in `error`, with `cut` set when it wrote too
// much.
QJsonObject Zorbel::runSystemSync(QString cmd)
{
    QJsonObject result{{QStringLiteral("code"), -1}, {QStringLiteral("error"), QString()},
                       {QStringLiteral("output"), QString()}, {QStringLiteral("cut"), false}};
    QStringList parts = splitCommand(cmd, "runSystemSync");
    if (parts.isEmpty()) {
        result[QStringLiteral("error")] = QStringLiteral("failed to start");
        return result;
    }
    const QString program = parts.takeFirst();
    // The script's time goes on while its command runs, so that no number
    // of commands holds the program past the script's limit.
    const ZorScriptWatchdog::OwnWait wait;
    const int waitMs = std::min(m_runSyncTimeoutMs, wait.remainingMs());
    if (waitMs <= 0) {
        result[QStringLiteral("error")] = QStringLiteral("timeout");
        return result;
    }
    const ZorSystemCommand::Outcome ran =
        ZorSystemCommand::run(program, parts, waitMs, ZorSecondStartVerdict::kMaxBytes);
    const QString safeProgram = ZorLogSanitizer::SafePathForLog(program);
    result[QStringLiteral("output")] = QString::fromUtf8(ZorSystemCommand::wholeCharacters(ran.output));
    switch (ran.status) {
    case ZorSystemCommand::Status::FailedToStart:
        qWarning().noquote() << "[Zorbel::runSystemSync] Failed to start " + safeProgram;
        result[QStringLiteral("error")] = QStringLiteral("failed to start");
        break;
    case ZorSystemCommand::Status::TimedOut:
        qWarning().noquote() << "[Zorbel::runSystemSync] Timed out " + safeProgram;
        result[QStringLiteral("error")] = QStringLiteral("timeout");
        break;
    case ZorSystemCommand::Status::OverCap:
        qWarning().noquote() << "[Zorbel::runSystemSync] Stopped, too much output: " + safeProgram;
        result[QStringLiteral("error")] = ZorSecondStartVerdict::cutNotice("output")
            + QStringLiteral(" and the command was stopped");
        result[QStringLiteral("cut")] = true;
        break;
    case ZorSystemCommand::Status::Quitting:
        qWarning().noquote() << "[Zorbel::runSystemSync] Stopped for the quit: " + safeProgram;
        result[QStringLiteral("error")] = QStringLiteral("stopped: Zorbel is quitting");
        break;
    case ZorSystemCommand::Status::Finished:
        result[QStringLiteral("code")] = ran.exitCode;
        result[QStringLiteral("error")] = QString::fromUtf8(ZorSystemCommand::wholeCharacters(ran.errors));
        break;
    }
    return result;
}

QRect Zorbel::genRect(int x, int y, int width, int height)
{
    return QRect(x, y, width, height);
}

void Zorbel::disableShortcuts(bool checked)
{
    ZorbelActionManage *actions = ZorbelActionManage::instance();
    if (actions->isGlobalShortcutEnabled() == !checked)
        return;
    actions->setGlobalShortcutEnabled(!checked);
    actions->triggerConfigEnableChanged();
    refreshGlobalMouse();
}

bool Zorbel::isDisableShortcuts()
{
    return !ZorbelActionManage::instance()->isGlobalShortcutEnabled();
}

// Steps less than 100 ms apart speed up by 10 % each, up to 30 times.
void Zorbel::moveCursorBy(int x, int y)
{
    const qint64 now = m_clock();
    const double factor = now - m_cursorStepTime < 100 ? qMin(m_cursorStepFactor * 1.1, 30.0) : 1.0;
    m_cursorStepFactor = factor;
    m_cursorStepTime = now;
    QCursor::setPos(QCursor::pos() + QPoint(int(x * factor), int(y * factor)));
}

bool Zorbel::canGloablMouseUse()
{
    return ZorbelActionManage::instance()->isGlobalShortcutEnabled() && !(m_shotWindow && m_shotWindow->isVisible())
        && !ScreenRecordWindow::getCurrentInstance();
}

void Zorbel::openDoc()
{
    ZorStartedProgram::openUrl(QUrl(QStringLiteral("https://%1/docs/start/quick-start")
                                        .arg(ZorMetaDataClass::instance()->website)));
}

void Zorbel::openConfigurationWindow()
{
    KvConf::KvConfManage::instance()->ShowWindow(QString());
}

void Zorbel::openCustomScreenShot()
{
    CustomScreenshot::popup();
}

void Zorbel::toggleWindowTopmostUnderMouse()
{
    const bool topmost = toggleWindowTopmostAtPoint(QCursor::pos());
    ZorToastsMessage::Params params;
    params.type = topmost ? ZorToastsMessage::Success : ZorToastsMessage::Warning;
    params.message = topmost ? tr("Window set to topmost") : tr("Window topmost cancelled");
    params.duration = 2000;
    ZorToastsMessage::showMessage(params);
}
