#pragma once

// The program's entry point for short background jobs (image saving, QR
// detection, encoding), on Qt's process-wide thread pool: at most 4 threads
// that expire after 10000 ms idle. Once shut-down has begun, new work is
// refused for the rest of the process.

#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

class QRunnable;
class QThreadPool;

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
    // The pool takes the runnable over according to its auto-delete flag.
    void addTask(QRunnable *task);
    // The pixmap becomes an image here, on the caller's (GUI) thread. A null
    // format lets the file suffix decide.
    void savePixmap(QPixmap pixmap, const QString &path, const char *format, int quality);
    void cancelTask(QRunnable *task);

    // Stops accepting work, drops queued tasks that have not started (image
    // saves excepted: they still run) and waits for the rest at most
    // timeoutMs. False when the wait timed out.
    static bool shutdown(int timeoutMs);

    // Called on the GUI thread with the target path of an image that could
    // not be written.
    using SaveFailedHandler = std::function<void(const QString &path)>;
    static void setSaveFailedHandler(SaveFailedHandler handler);

    // Accepting work again; only tests start over after a shut-down.
    static void resetShutdownForTests();

private:
    void dropQueuedTasks();

    QThreadPool *m_pool;
};
