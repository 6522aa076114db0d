#pragma once

// The engine's worker threads, one for requests someone waits on and one for
// the background: each a queue of tasks run one at a time through detection,
// layout and recognition, each answered by a JSON document.

#include "zorocr2_export.h"
#include "zorocrparams.h"
#include "zorocrreadings_p.h"
#include "zorocrtypes.h"

#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <thread>

namespace ZorOcr {

class ZOROCR2_EXPORT ZorOcrRunner : public QThread
{
    Q_OBJECT
public:
    // How long the models keep a finished task's working memory for the
    // next one: a series of pictures does not fetch it again for each.
    static constexpr int kHandBackDelayMs = 1000;
    // How long both runners stay idle before the models' sessions go, with
    // their weights, arenas and threads: the next request makes them again.
    // Models wanted again soon after they went wait longer the next time
    // (ZorModelReleasePace).
    static constexpr int kReleaseModelsDelayMs = 10000;

    struct Params
    {
        cv::Mat image; // RGB, 8 bits per channel: its own pixels or a view of `pixels`
        QImage pixels; // holds the pixels a view points at (shared with the caller, not copied)
        ZorOcrParams params;
        OcrMode mode = DetLayoutRec;
        // Lines found before (DetLayoutRec only): their text is read, and
        // detection and layout do not run again.
        TextBlockList layout;
        // The pixel ratio of the monitor the picture came from (readingScale).
        double pixelRatio = 1.0;
    };

    // How long a task waits for the other runner's idle step on the models
    // to end before it is read beside it: the step of the background
    // runner, at the lowest priority, may be starved on a busy machine, and
    // the user's reading is not held by it for longer.
    static constexpr int kIdleStepWaitMs = 500;

    static ZorOcrRunner *instance();
    // The runner of background requests: its thread and the threads it
    // starts run at the lowest priority, its calls use at most
    // ZorModelRunner::kBackgroundThreads threads,
    // and it answers a picture it read before from that reading.
    static ZorOcrRunner *backgroundInstance();
    static ZorOcrRunner *instanceFor(const ZorOcrParams &params);
    // Tests shorten kReleaseModelsDelayMs; 0 restores it. The pace starts over.
    static void setReleaseModelsDelayForTests(int ms);

    // The new task's id ("1", "2", ...), or empty while shutting down.
    // Never waits for the runner's thread: a thread on its way out after its
    // idle wait (which a busy machine may starve, the background one at the
    // lowest priority) is started anew by a helper once it has ended, the
    // task queued for it meanwhile. Callers: ZorOcrObject (on the GUI
    // thread), the runner tests.
    QString submitTask(const Params &params);
    bool cancelTask(const QString &taskId);
    bool isTaskCanceled(const QString &taskId);
    // Whether the finished task's outcome is to be signalled.
    bool finishTask(const QString &taskId);
    // Drops the queue and asks the active task to stop at its next check,
    // then waits for the thread at most waitMs (without end when negative).
    // True once the thread has ended; false leaves it to end with the
    // process: a step that cannot stop (a model being loaded, a starved
    // background thread) holds no quit.
    bool shutdown(int waitMs = -1);
    // Invariant: no runner's thread outlives the application object, unless
    // a bounded shutdown() gave up on it (the program then ends without its
    // exit's teardown: app/main.cpp). The exit tears the model runtime and
    // OpenCV down, loaded on first use by these threads and so after the
    // runners were made, before the runners' own destructors run: a thread
    // still reading or letting its models go would run in their remains.
    // Called by the application object's destructor, hooked by the first
    // submitTask() with an application; the quit (ZorOcrObject::shutdown,
    // aboutToQuit) has usually ended the threads by then.
    static void endWithTheApplication();

    // The steps a runner idle long enough takes on the models both runners
    // share: their working memory goes back, or their sessions go.
    enum class IdleStep { HandBack, Release };
    // Tests: called on the idle runner's thread once it has found neither
    // runner at work, right before the step; an empty hook ends it.
    static void setIdleStepHookForTests(std::function<void(ZorOcrRunner *, IdleStep)> hook);
    // Tests lengthen kIdleStepWaitMs; 0 restores it.
    static void setIdleStepWaitForTests(int ms);
    // Whether the runner holds a task it has taken but waits to read until
    // the other runner's idle step has ended.
    bool waitsForAnIdleStep() const;

    // Where the paragraph model may sit, and the model found there.
    static QStringList paragraphModelFolders();
    static QString findParagraphModel();

    // The boxes document of a detection-only task, and its reader.
    static QJsonDocument boxesDocument(const TextBoxList &boxes);
    static TextBoxList boxesFromDocument(const QJsonDocument &document);

Q_SIGNALS:
    void sigDetFinished(const QString &taskID, const QJsonDocument &document);
    void sigDetLayoutFinished(const QString &taskID, const QJsonDocument &document);
    void sigDetLayoutRecFinished(const QString &taskID, const QJsonDocument &document);
    void sigError(const QString &taskID, const QString &text);

protected:
    void run() override;

private:
    struct ZorOcrTask
    {
        QString taskId;
        cv::Mat image;
        QImage pixels;
        ZorOcrParams params;
        OcrMode mode = DetLayoutRec;
        TextBlockList layout;
        double pixelRatio = 1.0;
    };

    explicit ZorOcrRunner(bool background);
    ~ZorOcrRunner() override;

    bool hasWork();
    // Whether either runner has a task queued or running.
    static bool anyRunnerBusy();

    // Waits, the mutex held, until a task is queued or the runner stops;
    // working memory the last tasks kept goes back once none has come for
    // kHandBackDelayMs (unless the other runner is at work: it hands it back
    // itself once it rests), the sessions after the pace's wait. False: the
    // thread ends, idle: the background one once its wait is over, either
    // once the sessions are gone.
    bool waitForTask(QMutexLocker &locker);
    // Invariant: an idle runner's step on the shared models is taken only
    // while neither runner is at work, and no task taken meanwhile is read
    // until the step has ended (for at most kIdleStepWaitMs). A runner holds
    // the models for reading from taking its task until it is done with
    // them (holdModelsForReading); the step holds them for writing, with
    // the check that neither runner is at work inside. Callers:
    // waitForTask (the hand-back and the release), run().
    // False: a runner was at work, and the step was not taken.
    bool stepWhileNoneReads(IdleStep step, const std::function<void()> &work);
    // False: the other runner's step outlasted kIdleStepWaitMs and the task
    // is read beside it, without the models held.
    bool holdModelsForReading(const QString &taskId);
    // The other runner's thread ends if it waits for work (see endIdle).
    void endIfIdle();
    // With the mutex held: a helper waits for the ending thread and starts
    // it for the queue, unless the runner shuts down meanwhile.
    void restartOnceEnded();
    // Once the thread has ended: the helper has nothing left to wait for.
    void joinRestarter();
    QJsonDocument process(const ZorOcrTask &task);
    // Layout and recognition of boxes found in the task's picture.
    QJsonDocument processBoxes(const ZorOcrTask &task, const TextBoxList &boxes);
    // Recognition alone, of the lines of the task's layout.
    QJsonDocument readLayout(const ZorOcrTask &task);
    // process(), or the background's earlier reading of that picture.
    QJsonDocument read(const ZorOcrTask &task);
    // Makes the recognition session the first reading of the task's lines
    // will use (ZorOcrParams::prepareReading).
    void prepareReading(const ZorOcrTask &task);
    TextBlockList layoutPass(const ZorOcrTask &task, const TextBoxList &boxes, TextDirection direction);

    qint64 taskCounter = 0;
    QMutex mutex;
    QWaitCondition condition;
    QList<ZorOcrTask> queue;
    QSet<QString> canceledTasks;
    QString activeTaskId;
    bool shuttingDown = false;
    bool leftRunning = false; // a bounded shutdown() gave up on the thread
    bool quitHooked = false;
    bool endedIdle = false; // the thread has left its loop for want of work
    bool endIdle = false;   // the sessions went: the waiting thread ends
    bool restartPending = false; // the restarter starts the thread for the queue
    std::atomic<bool> waitingForIdleStep{ false };
    std::thread restarter;
    const bool background;
    ZorOcrReadings readings; // the runner thread's alone
    // The largest picture whose reading on this thread left the models'
    // working memory kept, since it last went back: a large picture no
    // larger reads in what it kept (the runner thread's alone).
    cv::Size keptFor;
};

} // namespace ZorOcr
