#pragma once

// The orderly quit: settings and local store saved, queued image saves all
// written, other background work given 5000 ms to finish, the program's
// expired temporary files removed and the lifecycle's last step, then the
// event loop ends. A text reading still running after its own short wait
// (ZorOcrObject::shutdown) is left to end with the process.
//
// Invariant: every road of the quit ends the process within
// 2 * kQuitWatchdogMs of its start, however the disk stalls, and logs what it
// could not write. The roads, all through requestQuit(): the tray's Exit, a
// script's zorbel.quit() (also from a second start), a restart, the
// updater, SIGTERM, SIGINT and SIGHUP (logout, the upgrade installer, a
// terminal's Ctrl+C) and the session manager's quit event. The first of them
// starts the one watchdog (startQuitWatchdog); the rest only log.

#include <QObject>

#include <functional>
#include <thread>

constexpr int kQuitWatchdogMs = 7000;

// The one entry of every quit road: the command object's quit once it
// exists, else the orderly quit; both under the watchdog.
void requestQuit();

// The shutdown steps (what the command object's quit runs); a second call
// only logs. Starts the watchdog when no road has yet.
void quitApplication();

// Starts the quit's watchdog once a process; later calls do nothing. After
// timeoutMs, image saves still being written and the local store's last
// write get as long again; then what is left unwritten is logged and
// forceExit ends the process.
void startQuitWatchdog(int timeoutMs, std::function<void()> forceExit);

// True once a termination signal has come in, from any thread: work that
// holds the GUI thread (a running script) gives way to the orderly quit.
bool zorQuitSignalPending();

// Turns the termination signals into the watchdog's start, on a thread of
// its own at once, and requestQuit() on the GUI thread, through a
// self-pipe; one per process, made after the application object.
class ZorQuitSignalHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWorkerTimeoutMs = 5000;

    explicit ZorQuitSignalHandler(QObject *parent = nullptr);
    ~ZorQuitSignalHandler() override;

    bool isInstalled() const { return m_reader.joinable(); }

private:
    // No signal has number 0: it ends the reading thread.
    static constexpr char kStopByte = 0;

    std::thread m_reader;
};
