#pragma once

// The orderly quit: settings and local store saved, queued image saves all
// written, other background work given 5000 ms to finish, the program's
// expired temporary files removed and the lifecycle's last step, then the
// event loop ends. SIGTERM, SIGINT and SIGHUP (logout, the
// upgrade installer) take the same path.

#include <QObject>

class QSocketNotifier;

// What the command object's quit calls; a second call only logs.
void quitApplication();

// True once a termination signal has come in, from any thread: work that
// holds the GUI thread (a running script) gives way to the orderly quit.
bool zorQuitSignalPending();

// Turns the termination signals into quitApplication() on the GUI thread
// through a self-pipe; one per process, made after the application object.
class ZorQuitSignalHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWorkerTimeoutMs = 5000;

    explicit ZorQuitSignalHandler(QObject *parent = nullptr);
    ~ZorQuitSignalHandler() override;

    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};
