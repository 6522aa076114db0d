#pragma once

// The engine's one worker thread: a queue of tasks run one at a time through
// detection, layout and recognition, each answered by a JSON document.

#include "zorocr2_export.h"
#include "zorocrparams.h"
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

namespace ZorOcr {

class ZOROCR2_EXPORT ZorOcrRunner : public QThread
{
    Q_OBJECT
public:
    // How long the models keep a finished task's working memory for the
    // next one: a series of pictures does not fetch it again for each.
    static constexpr int kHandBackDelayMs = 1000;

    struct Params
    {
        cv::Mat image; // RGB, 8 bits per channel: its own pixels or a view of `pixels`
        QImage pixels; // holds the pixels a view points at (shared with the caller, not copied)
        ZorOcrParams params;
        OcrMode mode = DetLayoutRec;
    };

    static ZorOcrRunner *instance();

    // The new task's id ("1", "2", ...), or empty while shutting down.
    QString submitTask(const Params &params);
    bool cancelTask(const QString &taskId);
    bool isTaskCanceled(const QString &taskId);
    // Whether the finished task's outcome is to be signalled.
    bool finishTask(const QString &taskId);
    void shutdown();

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
    };

    ZorOcrRunner();
    ~ZorOcrRunner() override;

    // Waits, the mutex held, until a task is queued or the runner stops;
    // working memory the last tasks kept goes back once none has come for
    // kHandBackDelayMs.
    void waitForTask(QMutexLocker &locker);
    QJsonDocument process(const ZorOcrTask &task);
    TextBlockList layoutPass(const ZorOcrTask &task, const TextBoxList &boxes, TextDirection direction);

    qint64 taskCounter = 0;
    QMutex mutex;
    QWaitCondition condition;
    QList<ZorOcrTask> queue;
    QSet<QString> canceledTasks;
    QString activeTaskId;
    bool shuttingDown = false;
    bool quitHooked = false;
};

} // namespace ZorOcr
