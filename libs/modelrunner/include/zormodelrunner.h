#pragma once

// The process-wide runner of ONNX models on the CPU. Calls may come from several
// threads at once: the lock covers finding or creating the session, not the run.

#include "zormodelrunner_export.h"
#include "zormodeltensor.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class ZorModelRunnerPrivate;

class ZORMODELRUNNER_EXPORT ZorModelRunner
{
public:
    // One float output of a run where the runtime wrote it.
    struct OutputView
    {
        QVector<qint64> shape;
        const float *values = nullptr;
        qint64 count = 0;
    };

    struct Params
    {
        QString modelPath;   // read only when modelData is empty; otherwise for logs
        QByteArray modelData;
        QVector<ZorModelTensor> inputTensors; // one run per set; none: metadata only
        QString decryptKey;  // 16 UTF-8 bytes XORed over the first 16 KiB, or empty
        QStringList metadataKeys;
        std::function<bool()> cancelCallback; // true stops the call
        // Run on the calling thread alone instead of the shared pool of
        // threadCount() threads: for callers that make several calls at once.
        bool singleThreaded = false;
        // Which of a model's sessions runs the call: calls that run at once
        // on several threads each name their own (0, 1, 2, ...), so that no
        // run shares a session's working memory and state with another.
        // Four lines run at once through one session took a fifth more
        // processor time each than through a session each (bench_ocr
        // ZORBEL_BENCH_SETS=parallel). Every copy but 0 is a session of its
        // own, cached under its own key. Caller: recognition's workers
        // (ZorOcrRec), one copy each.
        int sessionCopy = 0;
        // The session keeps its working memory for the next call instead of
        // handing it back at the end: for a series of runs, such as the tiles
        // of a picture or its lines, whose last calls hand it back, or whose
        // caller calls handBackWorkingMemory() once the series has ended.
        bool keepWorkingMemory = false;
        // Reads each run's outputs where the runtime wrote them instead of
        // copies in Result::outputTensors, which then stays empty: called on
        // the calling thread once per input set that ran, in order, with the
        // outputs in the model's order; the values live until it returns.
        // Every output must be a float tensor. For outputs of a run that the
        // caller reads once: recognition (ZorOcrRec) decodes a line's 6,625
        // classes a step in place, whose copy cost a fiftieth of the run.
        std::function<void(const QVector<OutputView> &outputs)> readOutputs;
    };

    struct Result
    {
        QVector<ZorModelTensor> outputTensors; // one set per input set that ran
        QMap<QString, QString> metadata;
        QVector<QVector<qint64>> declaredOutputShapes; // as the model states them, -1 for a free dimension
    };

    static ZorModelRunner *getInstance();
    // Capacity of the session cache; 0 (the default) switches caching off.
    static void setSessionCacheCount(int count);
    // A folder of the user's cache where each model's optimised form is
    // saved the first time a session of it is made, so that later sessions,
    // in this process and the next, skip the runtime's optimisation passes
    // (see zormodelsavedform_p.h for when a saved form is used). Empty (the
    // default): every session optimises its model anew and nothing is saved.
    static void setSavedFormFolder(const QString &folder);
    static QString savedFormFolder();
    // Threads that calls from one background thread use together: the
    // calling thread alone. Five 1080p pins read on two threads took a tenth
    // more processor time, on a busy machine, than on one.
    static constexpr int kBackgroundThreads = 1;
    // Threads a call may use: ZORBEL_OCR_THREADS, at most the CPUs this
    // process may run on; on a background thread at most kBackgroundThreads.
    static int threadCount();
    // Makes the calling thread a background one for the rest of its life:
    // it gets the processor only when nothing else wants it, and its calls
    // use at most kBackgroundThreads threads: sessions of their own, whose
    // pool, if any, is made on this thread and so of this priority, instead
    // of the shared one.
    // Threads it starts afterwards inherit its priority.
    static void makeThisThreadBackground();
    static bool isBackgroundThread();
    // Hands the pages of freed heap blocks back to the system, from every
    // thread's heap: after a large run whose memory would stay behind.
    static void releaseFreedMemory();

    // Throws std::runtime_error (or the runtime's exception) on failure.
    Result inference(const Params &params);

    // Sessions the cache holds.
    int cachedSessionCount() const;
    // Model bytes the cache keeps beside its sessions, which hold their own
    // copy: those of calls that handed the model in as data (modelData).
    qint64 heldModelBytes() const;
    // Drops every cached session with its weights, arena and own threads,
    // then hands back the freed heap pages: once no call is expected for a
    // while. Calls in flight keep their session until they end. The last
    // session to end takes the runtime's environment, its shared pool and
    // the runtime library along; the next call loads them again.
    void releaseSessions();

    // Whether a call that kept its working memory left it in a session.
    bool holdsWorkingMemory() const;
    // Hands back what calls with keepWorkingMemory left in their sessions,
    // through one smallest run of each, and then the freed heap pages. Runs
    // in flight keep what they use.
    void handBackWorkingMemory();

    ZorModelRunner(const ZorModelRunner &) = delete;
    ZorModelRunner &operator=(const ZorModelRunner &) = delete;

private:
    ZorModelRunner();
    ~ZorModelRunner();

    std::unique_ptr<ZorModelRunnerPrivate> d;
};

Q_DECLARE_METATYPE(QVector<ZorModelTensor>)
