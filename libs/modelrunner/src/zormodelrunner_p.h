#pragma once

#include "zormodelrunner.h"
#include "zormodelscramble_p.h"
#include "zorort_p.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <mutex>

class ZorModelRunnerStatsAllocator;

struct SessionCacheEntry
{
    QString key;
    std::shared_ptr<Ort::Session> session;
    // For a data key: the bytes it was taken from. A later call handing in
    // these same shared bytes gets the key without hashing them again.
    QByteArray digestedBytes;
    QString variant; // how the session's runs use threads (see sessionVariant)
};

class ZorModelRunnerPrivate
{
public:
    ZorModelRunnerPrivate();
    ~ZorModelRunnerPrivate();

    void setSessionCacheCount(int count);
    ZorModelRunner::Result inference(const ZorModelRunner::Params &params);
    bool holdsWorkingMemory() const;
    void handBackWorkingMemory();
    int cachedSessionCount() const;
    qint64 heldModelBytes() const;
    void releaseSessions();

    ZorModelRunnerStatsAllocator *statsAllocator = nullptr;
    mutable QMutex mutex;
    std::atomic<int> sessionCacheCount{ 0 };
    QList<SessionCacheEntry> sessionCache; // most recently used first
    // Keys of sessions being made, outside the mutex: a call wanting the
    // same one waits for it (calls of the other priority never share a key).
    QSet<QString> sessionsInMaking;
    QWaitCondition sessionMade;
    // Sessions whose last run kept its working memory, guarded by the mutex.
    QList<std::weak_ptr<Ort::Session>> keptMemory;

private:
    // The environment of the live sessions, made with the first of them:
    // every session holds it, and the last one to end takes it and its
    // threads along. Made on a background thread it has no shared pool.
    std::shared_ptr<Ort::Env> environment(bool &sharedPool);
    static std::shared_ptr<Ort::Env> createOnnxRuntimeEnv(bool sharedPool);
    void trimSessionCache();
    std::shared_ptr<Ort::Session> findCachedSession(const QString &key);
    void cacheSession(const QString &key, const std::shared_ptr<Ort::Session> &session,
                      const QByteArray &digestedBytes, const QString &variant);
    QString knownDataKey(const QByteArray &modelBytes, const QString &variant) const;
    // Threads of its own for a session of a background thread, else 0.
    // scrambleKey: the key the model file was scrambled with, for its saved form.
    std::shared_ptr<Ort::Session> createSession(const QByteArray &modelBytes, const QByteArray &scrambleKey,
                                                bool singleThreaded, int ownThreads);
    // A session of the model's saved optimised form, made with no
    // optimisation pass, or null (and a form that cannot serve discarded)
    // when there is none to use; otherwise one of the shipped model, whose
    // form it then saves unless `saveAgain` comes back false (a file there
    // that could not be read).
    Ort::Session *sessionOfSavedForm(Ort::Env &env, const QString &folder, const QByteArray &key,
                                     const QByteArray &scrambleKey, qint64 modelSize, Ort::SessionOptions &options,
                                     bool &saveAgain);
    std::shared_ptr<Ort::Session> session(const ZorModelRunner::Params &params, QString &outcome);
    QMap<QString, QString> readMetadata(Ort::Session &session, const QStringList &keys) const;
    QVector<QVector<qint64>> declaredOutputShapes(Ort::Session &session) const;
    // With shrinkArena, the session's arena hands back its free blocks when the run ends.
    std::vector<Ort::Value> runOnce(Ort::Session &session, const ZorModelTensor &inputs, bool shrinkArena) const;
    void logMemoryStats(const QString &phase) const;
    void noteKeptMemory(const std::shared_ptr<Ort::Session> &session);

    // Guards the two below; ending the last session takes it to let go of
    // the environment, so a new one is never made while the old one ends.
    std::mutex envMutex;
    std::weak_ptr<Ort::Env> liveEnv;
    bool liveEnvSharedPool = false;
};
