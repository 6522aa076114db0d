#include "threadworker.h"

#include "zorlogsanitizer.h"
#include "zorimageoutput.h"
#include "zormemoryutils.h"
#include "zorsavefile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>

namespace {

QMutex gInstanceMutex;
ThreadWorker *gInstance = nullptr;
std::atomic_bool gShuttingDown{false};

// Tasks that may be dropped while still queued; each leaves the set when it
// starts, so the set never holds a task the pool already deleted.
QMutex gQueuedMutex;
QSet<QRunnable *> gDroppable;

// Saves queued or running; shut-down waits until none is left.
QMutex gSaveMutex;
QWaitCondition gSavesDone;
int gPendingSaves = 0;

void saveFinished()
{
    QMutexLocker locker(&gSaveMutex);
    if (--gPendingSaves == 0)
        gSavesDone.wakeAll();
}

// Null once Qt has destroyed the process-wide pool.
QThreadPool *pool()
{
    return QThreadPool::globalInstance();
}

QMutex gHandlerMutex;
ThreadWorker::SaveFailedHandler &saveFailedHandler()
{
    static ThreadWorker::SaveFailedHandler handler;
    return handler;
}

void leaveQueue(QRunnable *task)
{
    QMutexLocker locker(&gQueuedMutex);
    gDroppable.remove(task);
}

class CommonTask : public QRunnable
{
public:
    explicit CommonTask(std::function<void()> task) : m_task(std::move(task)) { setAutoDelete(true); }
    void run() override
    {
        leaveQueue(this);
        m_task();
        ScheduleMemoryPressureRelief();
    }

private:
    std::function<void()> m_task;
};

// Runs a caller's runnable and deletes it afterwards when it asked for that.
class ForeignTask : public QRunnable
{
public:
    explicit ForeignTask(QRunnable *task) : m_task(task) { setAutoDelete(true); }
    ~ForeignTask() override
    {
        if (m_task->autoDelete())
            delete m_task;
    }
    void run() override
    {
        leaveQueue(this);
        m_task->run();
    }

private:
    QRunnable *m_task;
};

// Leaves the pending count only after the save has run, whatever it did.
class CountedSave : public QRunnable
{
public:
    explicit CountedSave(QRunnable *save) : m_save(save) { setAutoDelete(true); }
    ~CountedSave() override { delete m_save; }
    void run() override
    {
        m_save->run();
        saveFinished();
    }

private:
    QRunnable *m_save;
};

class SaveTask : public QRunnable
{
public:
    explicit SaveTask(std::function<void()> task) : m_task(std::move(task)) { setAutoDelete(true); }
    void run() override
    {
        m_task();
        ScheduleMemoryPressureRelief();
    }

private:
    std::function<void()> m_task;
};

class SaveImageTask : public QRunnable
{
public:
    SaveImageTask(QImage image, QString path, const char *format, int quality)
        : m_image(std::move(image)), m_path(std::move(path)), m_format(format), m_hasFormat(format != nullptr),
          m_quality(quality)
    {
        setAutoDelete(true);
    }
    void run() override
    {
        // Encoded first, then replacing the file whole: a failed write keeps the old one.
        const QByteArray format = m_hasFormat ? m_format : QFileInfo(m_path).suffix().toLatin1();
        const QByteArray bytes = EncodeImageOutput(m_image, format, m_quality, false, nullptr);
        const bool saved = !bytes.isEmpty() && ZorWriteFileAtomically(m_path, bytes);
        if (!saved)
            reportFailure(m_path);
        ScheduleMemoryPressureRelief();
    }

private:
    static void reportFailure(const QString &path)
    {
        qWarning("[ThreadWorker::savePixmap] Failed to save image %s",
                 qUtf8Printable(ZorLogSanitizer::SafePathForLog(path)));
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [path] {
                ThreadWorker::SaveFailedHandler handler;
                {
                    QMutexLocker locker(&gHandlerMutex);
                    handler = saveFailedHandler();
                }
                if (handler)
                    handler(path);
            },
            Qt::QueuedConnection);
    }

    QImage m_image;
    QString m_path;
    QByteArray m_format;
    bool m_hasFormat;
    int m_quality;
};

} // namespace

ThreadWorker::ThreadWorker(QObject *parent) : QObject(parent)
{
    if (QThreadPool *threads = pool()) {
        threads->setMaxThreadCount(kMaxThreads);
        threads->setExpiryTimeout(kExpiryTimeoutMs);
    }
}

ThreadWorker::~ThreadWorker()
{
    dropQueuedTasks();
    QMutexLocker locker(&gInstanceMutex);
    if (gInstance == this)
        gInstance = nullptr;
}

ThreadWorker *ThreadWorker::globalInstance()
{
    QMutexLocker locker(&gInstanceMutex);
    if (!gInstance)
        gInstance = new ThreadWorker;
    return gInstance;
}

void ThreadWorker::releaseGlobalInstance()
{
    ThreadWorker *instance = nullptr;
    {
        QMutexLocker locker(&gInstanceMutex);
        instance = gInstance;
        gInstance = nullptr;
    }
    delete instance;
}

void ThreadWorker::runCommonTask(std::function<void()> task)
{
    QThreadPool *threads = pool();
    if (gShuttingDown || !threads)
        return;
    auto *runnable = new CommonTask(std::move(task));
    QMutexLocker locker(&gQueuedMutex);
    gDroppable.insert(runnable);
    threads->start(runnable, 0);
}

void ThreadWorker::answerWhileAlive(const QPointer<QObject> &guard, std::function<void()> answer)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !answer)
        return;
    QMetaObject::invokeMethod(app, [guard, answer = std::move(answer)] {
        if (guard)
            answer();
    }, Qt::QueuedConnection);
}

void ThreadWorker::runSaveTask(std::function<void()> task)
{
    startSave(new SaveTask(std::move(task)));
}

void ThreadWorker::startSave(QRunnable *save)
{
    QThreadPool *threads = pool();
    if (gShuttingDown || !threads) {
        save->run();
        delete save;
        return;
    }
    {
        QMutexLocker locker(&gSaveMutex);
        ++gPendingSaves;
    }
    threads->start(new CountedSave(save), 0);
}

void ThreadWorker::addTask(QRunnable *task)
{
    if (!task)
        return;
    QThreadPool *threads = pool();
    if (gShuttingDown || !threads) {
        delete task;
        return;
    }
    auto *runnable = new ForeignTask(task);
    QMutexLocker locker(&gQueuedMutex);
    gDroppable.insert(runnable);
    threads->start(runnable, 0);
}

void ThreadWorker::savePixmap(QPixmap pixmap, const QString &path, const char *format, int quality)
{
    startSave(new SaveImageTask(pixmap.toImage(), path, format, quality));
}

void ThreadWorker::cancelTask(QRunnable *)
{
    qWarning("[ThreadWorker::cancelTask] can not cancelTask");
}

void ThreadWorker::dropQueuedTasks()
{
    QMutexLocker locker(&gQueuedMutex);
    QThreadPool *threads = pool();
    for (QRunnable *task : qAsConst(gDroppable)) {
        if (threads && threads->tryTake(task))
            delete task;
    }
    gDroppable.clear();
}

int ThreadWorker::pendingSaveCount()
{
    QMutexLocker locker(&gSaveMutex);
    return gPendingSaves;
}

bool ThreadWorker::shutdown(int timeoutMs)
{
    gShuttingDown = true;
    ThreadWorker *instance = nullptr;
    {
        QMutexLocker locker(&gInstanceMutex);
        instance = gInstance;
    }
    if (!instance)
        return true;
    // Queued image saves stay: dropping them would lose the user's pictures.
    dropQueuedTasks();
    {
        QMutexLocker locker(&gSaveMutex);
        if (gPendingSaves > 0)
            qInfo("[ThreadWorker::shutdown] Waiting for %d image saves", gPendingSaves);
        while (gPendingSaves > 0)
            gSavesDone.wait(&gSaveMutex);
    }
    QThreadPool *threads = pool();
    if (threads && !threads->waitForDone(timeoutMs)) {
        qWarning("[ThreadWorker::shutdown] Timed out waiting for background tasks after %d ms", timeoutMs);
        return false;
    }
    {
        QMutexLocker locker(&gInstanceMutex);
        if (gInstance == instance)
            gInstance = nullptr;
    }
    delete instance;
    return true;
}

void ThreadWorker::setSaveFailedHandler(SaveFailedHandler handler)
{
    QMutexLocker locker(&gHandlerMutex);
    saveFailedHandler() = std::move(handler);
}

void ThreadWorker::resetShutdownForTests()
{
    gShuttingDown = false;
}
