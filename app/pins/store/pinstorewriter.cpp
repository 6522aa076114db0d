#include "pinstorewriter.h"

#include "pindatabase.h"

#include "pinstorefailure.h"
#include "pinstorenotice.h"
#include "pinstorerecovery.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

const QString kWriterConnection = QStringLiteral("PinDatabaseWriter");
const QString kDbPrefix = QStringLiteral("db:");
const QString kFilePrefix = QStringLiteral("file:");

QMutex gObserverMutex;
std::function<void()> gObserver;

void observeJob()
{
    QMutexLocker lock(&gObserverMutex);
    if (gObserver)
        gObserver();
}

// What a pass has left behind so far: a later job touching any of it waits,
// so it never lands before what came first.
struct Blocked
{
    QSet<QString> keys;
    bool allRows = false;

    bool holds(const QStringList &jobKeys) const
    {
        for (const QString &key : jobKeys) {
            if (keys.contains(key) || (allRows && key.startsWith(kDbPrefix)))
                return true;
            if (key == QLatin1String(PinStoreWriter::kAllRows) && holdsAny(kDbPrefix))
                return true;
            if (key == QLatin1String(PinStoreWriter::kAllFiles) && holdsAny(kFilePrefix))
                return true;
        }
        return false;
    }
    bool holdsAny(const QString &prefix) const
    {
        for (const QString &held : keys) {
            if (held.startsWith(prefix))
                return true;
        }
        return false;
    }
    void add(const QStringList &jobKeys)
    {
        for (const QString &key : jobKeys) {
            keys.insert(key);
            if (key == QLatin1String(PinStoreWriter::kAllRows))
                allRows = true;
        }
    }
};

void onGuiThread(std::function<void()> call)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

// A refusal no short wait mends: it waits for the user to free the folder
// or the disk.
bool waitsOnTheUser(PinStoreWriter::Outcome outcome)
{
    return outcome == PinStoreWriter::Outcome::ReadOnly || outcome == PinStoreWriter::Outcome::Full
        || outcome == PinStoreWriter::Outcome::Failed;
}

} // namespace

struct PinStoreWriter::State
{
    struct Entry
    {
        PinStoreChange change;
    };

    explicit State(const QString &path, Runner run)
        : databasePath(path)
        , runner(std::move(run))
        , recovery(path)
    {
    }

    QString databasePath;
    Runner runner;
    PinStoreRecovery recovery;
    mutable QMutex mutex;
    QWaitCondition changed;
    std::deque<Entry> queue;
    QHash<QString, int> pendingKeys;
    int pending = 0;
    quint64 passesStarted = 0;
    quint64 passesDone = 0;
    bool wakeRequested = false;
    bool flushing = false;
    bool flushTried = false;
    // The last flush() ended at its deadline, with changes left.
    bool flushTimedOut = false;
    bool stopping = false;
    // How the last pass ended, and when the next one is due after a failure.
    Outcome failing = Outcome::Written;
    int failedPasses = 0;
    QDeadlineTimer nextTry = QDeadlineTimer(QDeadlineTimer::Forever);
    // Counts every change of the queue, to know when the kept file is behind.
    quint64 version = 0;
    quint64 keptVersion = 0;
    bool keptOnDisk = false;
    // The failure log: the first at once, then once a minute with a count.
    QElapsedTimer logTimer;
    int failuresSinceLog = 0;

    void run();
    // Queues a change; the mutex is held.
    void push(const PinStoreChange &change, bool supersedes);
    bool passDue() const;
    bool backingOff() const { return waitsOnTheUser(failing) && !nextTry.hasExpired(); }
    Outcome runPass(std::vector<Entry> &work, int *failures);
    void afterPass(Outcome outcome, int failures, bool allWritten, const QString &error);
    void keepCurrent(QMutexLocker &lock);
    void forget(const QStringList &keys);
    std::vector<PinStoreChange> queuedChanges() const;
    QString lastError;
};

QString PinStoreWriter::rowKey(const QString &table, int id)
{
    return QStringLiteral("db:%1:%2").arg(table).arg(id);
}

QString PinStoreWriter::fileKey(const QString &path)
{
    return kFilePrefix + path;
}

int PinStoreWriter::retryPauseMs(int failedPasses)
{
    static constexpr int kPauses[] = {1000, 2000, 5000, 10000, 30000, 60000};
    constexpr int count = int(sizeof kPauses / sizeof kPauses[0]);
    return kPauses[std::min(std::max(failedPasses, 1), count) - 1];
}

PinStoreWriter::PinStoreWriter(const QString &databasePath, Runner runner)
    : d(std::make_unique<State>(databasePath, std::move(runner)))
{
    m_thread = QThread::create([state = d.get()] { state->run(); });
    m_thread->setObjectName(QStringLiteral("PinStoreWriter"));
    m_thread->start();
}

PinStoreWriter::~PinStoreWriter()
{
    // Quitting waits a moment for a file held by another program, not for
    // a folder or a disk that refuses writes.
    QElapsedTimer waited;
    waited.start();
    const bool written = flush(2000);
    bool timedOut = false;
    {
        QMutexLocker lock(&d->mutex);
        timedOut = d->flushTimedOut;
        d->stopping = true;
        d->changed.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
    if (written)
        return;
    // Which way the wait ended tells a refusing folder from a slow or held one.
    qInfo().noquote() << QStringLiteral("[PinStoreWriter] the quit's wait for the store ended after %1 ms: %2")
                             .arg(waited.elapsed())
                             .arg(timedOut ? QStringLiteral("the store did not take the changes in time")
                                           : QStringLiteral("the folder refuses writes"));
    const std::vector<PinStoreChange> left = d->queuedChanges();
    const bool kept = d->recovery.save(left);
    const QStringList lost = kept ? QStringList() : PinStoreRecovery::namesOf(left);
    const bool named = kept || d->recovery.saveLost(lost);
    qWarning().noquote() << "[PinStoreWriter] changes left unwritten at exit:" << int(left.size())
                         << (kept    ? QStringLiteral("kept for the next start")
                             : named ? QStringLiteral("and lost; the next start names them")
                                     : QStringLiteral("and lost"));
    PinStoreNotice::changesLeftAtQuit(int(left.size()), kept, lost);
}

void PinStoreWriter::enqueue(const PinStoreChange &change, bool supersedes)
{
    QMutexLocker lock(&d->mutex);
    d->push(change, supersedes);
}

void PinStoreWriter::State::push(const PinStoreChange &change, bool supersedes)
{
    ++version;
    wakeRequested = true;
    changed.wakeAll();
    // Changes under way are out of the queue, so its last one has not started.
    if (supersedes && !queue.empty() && queue.back().change.keys == change.keys) {
        queue.back().change = change;
        return;
    }
    for (const QString &key : change.keys)
        ++pendingKeys[key];
    ++pending;
    queue.push_back({change});
}

std::vector<PinStoreChange> PinStoreWriter::replayKept()
{
    const QStringList lost = d->recovery.takeLost();
    if (!lost.isEmpty()) {
        qWarning().noquote() << "[PinStoreWriter] pins a former run could not keep:" << lost.size();
        PinStoreNotice::pinsLostAtLastQuit(lost);
    }
    const std::vector<PinStoreChange> kept = d->recovery.load();
    if (kept.empty())
        return kept;
    qInfo() << "[PinStoreWriter] changes kept by a former run:" << int(kept.size());
    // The file holds them already; it goes once they are written. Marked in
    // the same hold of the lock that queues them: the writer may take them
    // and finish its pass before this thread goes on, and a pass that found
    // the file unmarked would leave it for every later start to carry out.
    QMutexLocker lock(&d->mutex);
    for (const PinStoreChange &change : kept)
        d->push(change, false);
    d->keptOnDisk = true;
    d->keptVersion = d->version;
    return kept;
}

void PinStoreWriter::settle()
{
    QMutexLocker lock(&d->mutex);
    if (d->pending == 0 || d->backingOff())
        return;
    // A file held by another program is tried again in the background; the
    // reader goes on with what the file holds.
    if (d->failing == Outcome::Busy) {
        d->wakeRequested = true;
        d->changed.wakeAll();
        return;
    }
    // The pass under way may have taken its changes before the latest came.
    const quint64 wanted = d->passesStarted + 1;
    d->wakeRequested = true;
    d->changed.wakeAll();
    // A disk that stalls a write (a hung network home) holds the reader no
    // longer than this; it goes on with what the file holds.
    QDeadlineTimer deadline(kSettleWaitMs);
    while (d->pending > 0 && d->passesDone < wanted && !d->stopping && !d->backingOff()
           && d->failing != Outcome::Busy) {
        if (!d->changed.wait(&d->mutex, deadline))
            return;
    }
}

bool PinStoreWriter::flush(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&d->mutex);
    d->flushing = true;
    d->flushTried = false;
    d->flushTimedOut = false;
    d->wakeRequested = true;
    d->changed.wakeAll();
    while (d->pending > 0 && !d->stopping && !(d->flushTried && waitsOnTheUser(d->failing))) {
        if (!d->changed.wait(&d->mutex, deadline)) {
            d->flushTimedOut = d->pending > 0;
            break;
        }
    }
    d->flushing = false;
    return d->pending == 0;
}

bool PinStoreWriter::isPending(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->pendingKeys.value(key) > 0;
}

bool PinStoreWriter::isHeldElsewhere() const
{
    QMutexLocker lock(&d->mutex);
    return d->failing == Outcome::Busy;
}

int PinStoreWriter::pendingCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->pending;
}

void PinStoreWriter::setJobObserver(std::function<void()> observer)
{
    QMutexLocker lock(&gObserverMutex);
    gObserver = std::move(observer);
}

bool PinStoreWriter::State::passDue() const
{
    if (failing == Outcome::Written)
        return true;
    if (flushing)
        return !(flushTried && waitsOnTheUser(failing)) && (wakeRequested || nextTry.hasExpired());
    // A held file is tried again at once for a new change or a read; a
    // refusal that waits on the user only when its pause is over.
    if (failing == Outcome::Busy && wakeRequested)
        return true;
    return nextTry.hasExpired();
}

void PinStoreWriter::State::run()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWriterConnection);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QString::fromLatin1(PinStoreWriter::kBusyTimeout));
        PinStoreDetail::openChecked(db, databasePath, "[PinStoreWriter]");
    }
    QMutexLocker lock(&mutex);
    while (!stopping) {
        if (queue.empty()) {
            changed.wait(&mutex);
            continue;
        }
        if (!passDue()) {
            changed.wait(&mutex, nextTry);
            continue;
        }
        // While changes are kept on disk the file holds all that is tried,
        // so a kill in the middle of the pass loses nothing.
        keepCurrent(lock);
        std::vector<Entry> work;
        work.reserve(queue.size());
        for (Entry &entry : queue)
            work.push_back(std::move(entry));
        queue.clear();
        wakeRequested = false;
        ++passesStarted;
        lock.unlock();
        int failures = 0;
        const Outcome outcome = runPass(work, &failures);
        lock.relock();
        const bool allWritten = work.empty();
        // What stays goes before what came meanwhile, in its own order.
        for (auto it = work.rbegin(); it != work.rend(); ++it)
            queue.push_front(std::move(*it));
        afterPass(outcome, failures, allWritten, lastError);
        // Told once the writer's state says so, for readers that look.
        if (outcome != Outcome::Written)
            onGuiThread([outcome, cause = lastError] { PinStoreNotice::writeRefused(outcome, cause); });
        if (flushing)
            flushTried = true;
        ++passesDone;
        changed.wakeAll();
        if (allWritten && keptOnDisk) {
            keptOnDisk = false;
            lock.unlock();
            recovery.remove();
            lock.relock();
        } else {
            keepCurrent(lock);
        }
    }
    lock.unlock();
    {
        QSqlDatabase db = QSqlDatabase::database(kWriterConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kWriterConnection);
}

void PinStoreWriter::State::afterPass(Outcome outcome, int failures, bool allWritten, const QString &error)
{
    if (outcome == Outcome::Written) {
        if (allWritten) {
            if (logTimer.isValid())
                qInfo() << "[PinStoreWriter] the waiting changes are written";
            logTimer.invalidate();
            failuresSinceLog = 0;
            failing = Outcome::Written;
            failedPasses = 0;
            nextTry = QDeadlineTimer(QDeadlineTimer::Forever);
        }
        return;
    }
    failing = outcome;
    ++failedPasses;
    const int pause = outcome == Outcome::Busy ? (flushing ? 20 : kRetryIntervalMs) : retryPauseMs(failedPasses);
    nextTry = QDeadlineTimer(pause);
    failuresSinceLog += failures;
    if (!logTimer.isValid() || logTimer.elapsed() >= kLogIntervalMs) {
        qWarning().noquote() << QStringLiteral("[PinStoreWriter] %1 writes of the pin store failed (%2): %3; changes "
                                               "waiting: %4, next try in %5 s")
                                    .arg(failuresSinceLog)
                                    .arg(QLatin1String(PinStoreFailure::name(outcome)), error)
                                    .arg(pending)
                                    .arg(pause / 1000.0);
        logTimer.start();
        failuresSinceLog = 0;
    }
}

void PinStoreWriter::State::keepCurrent(QMutexLocker &lock)
{
    if ((failing == Outcome::Written && !keptOnDisk) || version == keptVersion || queue.empty())
        return;
    const std::vector<PinStoreChange> changes = queuedChanges();
    const quint64 at = version;
    lock.unlock();
    const bool saved = recovery.save(changes);
    lock.relock();
    if (saved) {
        keptOnDisk = true;
        keptVersion = at;
    }
}

std::vector<PinStoreChange> PinStoreWriter::State::queuedChanges() const
{
    std::vector<PinStoreChange> changes;
    changes.reserve(queue.size());
    for (const Entry &entry : queue)
        changes.push_back(entry.change);
    return changes;
}

PinStoreWriter::Outcome PinStoreWriter::State::runPass(std::vector<Entry> &work, int *failures)
{
    Blocked blocked;
    std::vector<Entry> kept;
    bool written = false;
    Outcome outcome = Outcome::Written;
    for (Entry &entry : work) {
        if (!blocked.holds(entry.change.keys)) {
            observeJob();
            const Result result = runner(kWriterConnection, entry.change);
            if (result.outcome == Outcome::Written) {
                written = true;
                forget(entry.change.keys);
                continue;
            }
            ++*failures;
            // A held file holds every statement; files are written on. A
            // refusal that waits on the user says more than a held file.
            if (result.outcome == Outcome::Busy)
                blocked.allRows = true;
            if (outcome == Outcome::Written || outcome == Outcome::Busy) {
                outcome = result.outcome;
                lastError = result.error;
            }
        }
        blocked.add(entry.change.keys);
        kept.push_back(std::move(entry));
    }
    work = std::move(kept);
    if (written && work.empty())
        onGuiThread([] { PinStoreNotice::changesWritten(); });
    return outcome;
}

void PinStoreWriter::State::forget(const QStringList &keys)
{
    QMutexLocker lock(&mutex);
    for (const QString &key : keys) {
        auto it = pendingKeys.find(key);
        if (it != pendingKeys.end() && --it.value() <= 0)
            pendingKeys.erase(it);
    }
    --pending;
    ++version;
    changed.wakeAll();
}
