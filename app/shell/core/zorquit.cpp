#include "zorquit.h"

#include "programmanage.h"
#include "threadworker.h"
#include "zorshellsettings.h"
#include "zorshellslots.h"

#include "zorlocalstorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Read by the watchdog thread.
std::atomic<bool> gQuitting{false};
int gSignalPipe[2] = {-1, -1};
// Lock-free, so the signal handler may set it.
std::atomic<bool> gQuitSignalPending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<bool> gWatchdogStarted{false};
// Set by the GUI thread once the settings file is written, read by the watchdog.
std::atomic<bool> gSettingsWritten{false};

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

void startQuitWatchdog(int timeoutMs, std::function<void()> forceExit)
{
    if (gWatchdogStarted.exchange(true))
        return;
    // A hung shutdown step must not keep the process alive; image saves
    // still being written and the local store's last write get as long
    // again as the budget (a slow disk), not longer (a stalled one).
    std::thread([timeoutMs, forceExit = std::move(forceExit)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        QElapsedTimer grace;
        grace.start();
        while (ThreadWorker::pendingSaveCount() > 0 && grace.elapsed() < timeoutMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int left = int(qMax<qint64>(0, timeoutMs - grace.elapsed()));
        if (!LocalStorage.waitUntilWritten(left))
            qWarning().noquote() << "[Zorbel::quit] the local store's last changes were not written:"
                                 << LocalStorage.unwrittenKeys().join(QLatin1String(", "));
        if (const int saves = ThreadWorker::pendingSaveCount())
            qWarning("[Zorbel::quit] image saves not written: %d", saves);
        if (gQuitting.load() && !gSettingsWritten.load())
            qWarning("[Zorbel::quit] the settings file was not written");
        qWarning() << "[Zorbel::quit] Shutdown timed out, forcing process termination";
        forceExit();
    }).detach();
}

void requestQuit()
{
    if (shellSlots().quit)
        shellSlots().quit();
    else
        quitApplication();
}

void quitApplication()
{
    if (gQuitting) {
        qInfo("[Zorbel::quit] Quit already in progress");
        return;
    }
    gQuitting = true;
    startQuitWatchdog(kQuitWatchdogMs, [] { ::_exit(1); });
    qInfo("[Zorbel::quit] Quitting");
    if (saveSettingsNow())
        gSettingsWritten.store(true);
    else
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
    // The signal is read off the GUI thread, which a stalled disk may hold:
    // the watchdog starts at once, the quit's steps when the GUI thread comes.
    m_reader = std::thread([this, fd = gSignalPipe[0]] {
        char byte = 0;
        while (::read(fd, &byte, 1) == 1 && byte != kStopByte) {
            qInfo("[ZorQuitSignalHandler] Signal %d: quitting", int(static_cast<unsigned char>(byte)));
            startQuitWatchdog(kQuitWatchdogMs, [] { ::_exit(1); });
            QMetaObject::invokeMethod(this, &requestQuit, Qt::QueuedConnection);
        }
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kQuitSignals)
        sigaction(signalNumber, &action, nullptr);
}

ZorQuitSignalHandler::~ZorQuitSignalHandler()
{
    if (!m_reader.joinable())
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kQuitSignals)
        sigaction(signalNumber, &action, nullptr);
    const char stop = kStopByte;
    const ssize_t written = ::write(gSignalPipe[1], &stop, 1);
    (void)written;
    m_reader.join();
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}
