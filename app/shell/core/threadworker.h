#pragma once

// The program's entry point for short background jobs (image saving, QR
// detection, encoding), on Qt's process-wide thread pool: at most 4 threads
// that expire after 10000 ms idle. Once shut-down has begun, new work is
// refused for the rest of the process; a save asked for then runs at once on
// the caller's thread, so no picture is ever lost.
//
// The instance has no parent and keeps no pointer to the pool: the quit path
// releases it through shutdown(), and a process that ends without that never
// runs its destructor after Qt has taken the pool down.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

class QRunnable;

class ThreadWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxThreads = 4;
    static constexpr int kExpiryTimeoutMs = 10000;

    explicit ThreadWorker(QObject *parent = nullptr);
    ~ThreadWorker() override;

    static ThreadWorker *globalInstance();
    static void releaseGlobalInstance();

    void runCommonTask(std::function<void()> task);
    // A job that writes the user's file: never dropped, waited for at quit
    // however long it takes, and run on the caller's thread once shut-down
    // has begun.
    void runSaveTask(std::function<void()> task);
    // The pool takes the runnable over according to its auto-delete flag.
    void addTask(QRunnable *task);
    // The pixmap becomes an image here, on the caller's (GUI) thread. A null
    // format lets the file suffix decide.
    void savePixmap(QPixmap pixmap, const QString &path, const char *format, int quality);
    void cancelTask(QRunnable *task);

    // From a background job: runs `answer` later on the GUI thread, when the
    // object behind `guard` still lives then. The job never addresses that
    // object itself, since the GUI thread may delete it at any moment: the
    // answer goes through the application, and the guard is looked at only
    // on the GUI thread.
    static void answerWhileAlive(const QPointer<QObject> &guard, std::function<void()> answer);

    // Stops accepting work, drops queued tasks that have not started (image
    // saves excepted: they all run, and are waited for without a limit),
    // waits for the rest at most timeoutMs and releases the instance. False
    // when that wait timed out.
    static bool shutdown(int timeoutMs);
    // Saves queued or running; the quit watchdog waits while any are left.
    static int pendingSaveCount();

    // Called on the GUI thread with the target path of an image that could
    // not be written.
    using SaveFailedHandler = std::function<void(const QString &path)>;
    static void setSaveFailedHandler(SaveFailedHandler handler);

    // Accepting work again; only tests start over after a shut-down.
    static void resetShutdownForTests();

private:
    static void dropQueuedTasks();
    static void startSave(QRunnable *save);
};
