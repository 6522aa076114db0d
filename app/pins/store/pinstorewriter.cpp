#include "pinstorewriter.h"

#include "pinstorenotice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <vector>

namespace {

const QString kWriterConnection = QStringLiteral("PinDatabaseWriter");
const QString kDbPrefix = QStringLiteral("db:");

QMutex gObserverMutex;
std::function<void()> gObserver;

void observeJob()
{
    QMutexLocker lock(&gObserverMutex);
    if (gObserver)
        gObserver();
}

bool touchesDb(const QStringList &keys)
{
    for (const QString &key : keys) {
        if (key.startsWith(kDbPrefix))
            return true;
    }
    return false;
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
            if (key == QLatin1String(PinStoreWriter::kAllRows)) {
                for (const QString &held : keys) {
                    if (held.startsWith(kDbPrefix))
                        return true;
                }
            }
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

} // namespace

struct PinStoreWriter::State
{
    struct Entry
    {
        QStringList keys;
        Job job;
    };

    QString databasePath;
    mutable QMutex mutex;
    QWaitCondition changed;
    std::deque<Entry> queue;
    QHash<QString, int> pendingKeys;
    int pending = 0;
    bool inPass = false;
    quint64 passesStarted = 0;
    quint64 passesDone = 0;
    bool wakeRequested = false;
    bool flushing = false;
    bool stopping = false;

    void run();
    void runPass(std::vector<Entry> &work);
    void forget(const QStringList &keys);
};

QString PinStoreWriter::rowKey(const QString &table, int id)
{
    return QStringLiteral("db:%1:%2").arg(table).arg(id);
}

QString PinStoreWriter::fileKey(const QString &path)
{
    return QStringLiteral("file:") + path;
}

PinStoreWriter::PinStoreWriter(const QString &databasePath)
    : d(std::make_unique<State>())
{
    d->databasePath = databasePath;
    m_thread = QThread::create([state = d.get()] { state->run(); });
    m_thread->setObjectName(QStringLiteral("PinStoreWriter"));
    m_thread->start();
}

PinStoreWriter::~PinStoreWriter()
{
    // Quitting waits a moment for a held file; what it cannot write then is
    // named in the log.
    if (!flush(2000))
        qWarning() << "[PinStoreWriter] changes left unwritten at exit:" << pendingCount();
    {
        QMutexLocker lock(&d->mutex);
        d->stopping = true;
        d->changed.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
}

void PinStoreWriter::enqueue(const QStringList &keys, Job job, bool supersedes)
{
    QMutexLocker lock(&d->mutex);
    // Jobs under way are out of the queue, so its last one has not started.
    if (supersedes && !d->queue.empty() && d->queue.back().keys == keys) {
        d->queue.back().job = std::move(job);
        d->wakeRequested = true;
        d->changed.wakeAll();
        return;
    }
    for (const QString &key : keys)
        ++d->pendingKeys[key];
    ++d->pending;
    d->queue.push_back({keys, std::move(job)});
    d->wakeRequested = true;
    d->changed.wakeAll();
}

void PinStoreWriter::settle()
{
    QMutexLocker lock(&d->mutex);
    if (d->pending == 0)
        return;
    // The pass under way may have taken its jobs before the latest came.
    const quint64 wanted = d->passesStarted + 1;
    d->wakeRequested = true;
    d->changed.wakeAll();
    while (d->pending > 0 && d->passesDone < wanted && !d->stopping)
        d->changed.wait(&d->mutex);
}

bool PinStoreWriter::flush(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&d->mutex);
    d->flushing = true;
    d->wakeRequested = true;
    d->changed.wakeAll();
    while (d->pending > 0 && !d->stopping) {
        if (!d->changed.wait(&d->mutex, deadline))
            break;
    }
    d->flushing = false;
    return d->pending == 0;
}

bool PinStoreWriter::isPending(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->pendingKeys.value(key) > 0;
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

void PinStoreWriter::State::run()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWriterConnection);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QString::fromLatin1(PinStoreWriter::kBusyTimeout));
        if (!db.open())
            qWarning() << "[PinStoreWriter] cannot open the pin store:" << db.lastError().text();
    }
    QMutexLocker lock(&mutex);
    while (!stopping) {
        if (queue.empty()) {
            changed.wait(&mutex);
            continue;
        }
        std::vector<Entry> work;
        work.reserve(queue.size());
        for (Entry &entry : queue)
            work.push_back(std::move(entry));
        queue.clear();
        wakeRequested = false;
        inPass = true;
        ++passesStarted;
        lock.unlock();
        runPass(work);
        lock.relock();
        // What stays goes before what came meanwhile, in its own order.
        for (auto it = work.rbegin(); it != work.rend(); ++it)
            queue.push_front(std::move(*it));
        inPass = false;
        ++passesDone;
        changed.wakeAll();
        if (queue.empty() || stopping)
            continue;
        // A new job, a read or the quit tries again at once; otherwise the
        // failed jobs wait a while. A quit retries without a pause but does
        // not spin on a job that keeps failing.
        const int pause = flushing ? 20 : kRetryIntervalMs;
        if (!wakeRequested)
            changed.wait(&mutex, pause);
    }
    lock.unlock();
    {
        QSqlDatabase db = QSqlDatabase::database(kWriterConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kWriterConnection);
}

void PinStoreWriter::State::runPass(std::vector<Entry> &work)
{
    Blocked blocked;
    std::vector<Entry> kept;
    bool rowsWritten = false;
    QSqlError busy;
    for (Entry &entry : work) {
        if (!blocked.holds(entry.keys)) {
            observeJob();
            const Result result = entry.job(kWriterConnection);
            if (result.outcome == Outcome::Written) {
                rowsWritten = rowsWritten || touchesDb(entry.keys);
                forget(entry.keys);
                continue;
            }
            // A held file holds every statement; files are written on.
            if (result.outcome == Outcome::Busy) {
                blocked.allRows = true;
                busy = result.error;
            }
        }
        blocked.add(entry.keys);
        kept.push_back(std::move(entry));
    }
    work = std::move(kept);
    if (rowsWritten)
        onGuiThread([] { PinStoreNotice::changesWritten(); });
    if (busy.type() != QSqlError::NoError)
        onGuiThread([busy] { PinStoreNotice::statementFailed(busy); });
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
    changed.wakeAll();
}
