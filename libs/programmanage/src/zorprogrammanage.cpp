#include "zorprogrammanage.h"

#include "zorappintegration.h"
#include "zorstartedprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {

ZorProgramManage *gManager = nullptr;
QString gRestartProgram;
QStringList gRestartArguments;
QString gRestartFolder;
QTimer *gLoginItemTimer = nullptr;

std::function<bool(bool)> &loginItemWriter()
{
    static std::function<bool(bool)> writer;
    return writer;
}

void applyLoginItem()
{
    if (gManager)
        enableLoginItem(gManager->params().autoRun);
    gLoginItemTimer->deleteLater();
    gLoginItemTimer = nullptr;
}

// Changes within 200 ms of each other end in one update with the flags
// current when it runs.
void scheduleLoginItemUpdate()
{
    if (!gLoginItemTimer) {
        gLoginItemTimer = new QTimer;
        gLoginItemTimer->setSingleShot(true);
        QObject::connect(gLoginItemTimer, &QTimer::timeout, &applyLoginItem);
    }
    gLoginItemTimer->start(200);
}

} // namespace

ZorProgramManage::ZorProgramManage(InitParams params)
    : m_params(std::move(params))
{
    scheduleLoginItemUpdate();
}

ZorProgramManage::~ZorProgramManage() = default;

void ZorProgramManage::init(InitParams params)
{
    if (gManager) {
        qWarning("ZorProgramManage has been initialized");
        return;
    }
    gManager = new ZorProgramManage(std::move(params));
}

ZorProgramManage *ZorProgramManage::instance() { return gManager; }

void ZorProgramManage::restart(bool asAdmin)
{
    m_restartRequested = true;
    m_restartAsAdmin = asAdmin;
    gRestartProgram = QCoreApplication::applicationFilePath();
    gRestartArguments = QCoreApplication::arguments().mid(1);
    gRestartFolder = QDir::currentPath();
    if (m_params.quitCallback)
        m_params.quitCallback();
}

bool ZorProgramManage::setRunAsAdmin(bool runAsAdmin)
{
    m_params.runAsAdmin = runAsAdmin;
    scheduleLoginItemUpdate();
    return true;
}

void ZorProgramManage::setAutoRun(bool autoRun)
{
    m_params.autoRun = autoRun;
    scheduleLoginItemUpdate();
}

void ZorProgramManage::runBeforeExit()
{
    if (!gManager)
        return;
    if (gManager->m_restartRequested)
        ZorStartedProgram::startDetached(gRestartProgram, gRestartArguments, gRestartFolder);
    delete gManager;
    gManager = nullptr;
}

bool ZorProgramManage::isAdministrator() { return false; }

bool ZorProgramManage::isInstallVersion() { return true; }

bool enableLoginItem(bool enable)
{
    if (loginItemWriter())
        return loginItemWriter()(enable);
    // The platform layer owns the autostart entry; this library never writes
    // it on its own.
    return MacOSUtils::enableLoginItem(enable);
}

void setLoginItemWriterForTests(std::function<bool(bool)> writer) { loginItemWriter() = std::move(writer); }
