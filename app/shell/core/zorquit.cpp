#include "zorquit.h"

#include "programmanage.h"
#include "threadworker.h"
#include "zorshellsettings.h"
#include "zorshellslots.h"

#include "zorlocalstorage.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool gQuitting = false;
int gSignalPipe[2] = {-1, -1};
// Lock-free, so the signal handler may set it.
std::atomic<bool> gQuitSignalPending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Async-signal-safe: one byte into the pipe, nothing else.
void onQuitSignal(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    const int savedErrno = errno;
    gQuitSignalPending.store(true);
    if (gSignalPipe[1] >= 0) {
        const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
        (void)written;
    }
    errno = savedErrno;
}

} // namespace

bool zorQuitSignalPending()
{
    return gQuitSignalPending.load();
}

void quitApplication()
{
    if (gQuitting) {
        qInfo("[Zorbel::quit] Quit already in progress");
        return;
    }
    gQuitting = true;
    qInfo("[Zorbel::quit] Quitting");
    if (!saveSettingsNow())
        qWarning("[Zorbel::quit] Settings could not be saved");
    if (!LocalStorage.save())
        qWarning("[Zorbel::quit] The local store could not be written");
    ThreadWorker::shutdown(ZorQuitSignalHandler::kWorkerTimeoutMs);
    if (shellSlots().releaseInstanceChannel)
        shellSlots().releaseInstanceChannel();
    ProgramManage::runBeforeExit();
    QCoreApplication::exit(0);
}

ZorQuitSignalHandler::ZorQuitSignalHandler(QObject *parent) : QObject(parent)
{
    if (gSignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
        qWarning("[ZorQuitSignalHandler] Termination signals keep their default action");
        return;
    }
    m_notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ZorQuitSignalHandler::onSignal);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kQuitSignals)
        sigaction(signalNumber, &action, nullptr);
}

ZorQuitSignalHandler::~ZorQuitSignalHandler()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kQuitSignals)
        sigaction(signalNumber, &action, nullptr);
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

void ZorQuitSignalHandler::onSignal()
{
    char byte = 0;
    if (::read(gSignalPipe[0], &byte, 1) == 1)
        qInfo("[ZorQuitSignalHandler] Signal %d: quitting", int(static_cast<unsigned char>(byte)));
    quitApplication();
}
