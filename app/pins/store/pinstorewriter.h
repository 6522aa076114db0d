#pragma once

// The pin store's writes, carried out on a thread of their own so that a
// store file held by another program, or a slow disk, never holds up the
// windows. Changes run in the order they came; one that fails stays queued
// and is tried again later, and so does every later change that touches
// what it touches (its keys), so the last write always wins. Reads of the
// store first call settle(), so they see what was queued before them.
//
// A refusal that waits on the user (a read-only folder, a full disk) is
// tried again less and less often, from a second up to a minute, and is
// logged once a minute with a count. Whatever stays queued after a pass is
// kept in the recovery file, so a killed program loses none of it; the quit
// keeps what it cannot write there too, and the next start replays it.

#include "pinstorechange.h"

#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QThread;

class PinStoreWriter
{
public:
    enum class Outcome { Written, Busy, ReadOnly, Full, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Written;
        QString error;
    };
    // Carries out one change on the writer thread, with the name of the
    // writer's own connection to the file.
    using Runner = std::function<Result(const QString &connection, const PinStoreChange &change)>;

    // Keys of a change over many rows: it waits for every change before it
    // that touches a row, and every later one that touches a row waits for
    // it. One over many files waits for every change before it that touches
    // a file; later ones do not wait (a file written first still goes).
    static constexpr const char *kAllRows = "db:*";
    static constexpr const char *kAllFiles = "file:*";
    static QString rowKey(const QString &table, int id);
    static QString fileKey(const QString &path);

    PinStoreWriter(const QString &databasePath, Runner runner);
    // Writes what is still queued (flush()), keeps what it cannot write for
    // the next start, and ends the thread.
    ~PinStoreWriter();

    // A change that `supersedes` takes the place of the last queued one when
    // that one has the same keys and has not started (a whole file written
    // again makes the older write needless).
    void enqueue(const PinStoreChange &change, bool supersedes = false);
    // Queues what a former run kept, before anything else, and returns it.
    // Invariant: the kept file stays until a pass has written all of it, and
    // goes at the end of that pass, however soon the writer takes the
    // changes: what one start carried out is never carried out again.
    std::vector<PinStoreChange> replayKept();
    // Returns once every change queued before the call has been tried at
    // least once. While another program holds the file, or the folder or
    // the disk refuses writes, it returns at once: the GUI thread does not
    // wait on the file, and the next try is the writer's. A write that hangs
    // (a stalled disk) is waited for kSettleWaitMs at most.
    void settle();
    static constexpr int kSettleWaitMs = 1000;
    // Tries the queue until it is empty, `timeoutMs` passed, or a refusal
    // that no wait mends; false when changes are left unwritten.
    bool flush(int timeoutMs);
    bool isPending(const QString &key) const;
    // The last try found the file held by another program.
    bool isHeldElsewhere() const;
    int pendingCount() const;

    // Called on the writer thread before each change (tests watch the thread).
    static void setJobObserver(std::function<void()> observer);
    // The pause before the next try after `failedPasses` failed tries in a
    // row of a refusal that waits on the user.
    static int retryPauseMs(int failedPasses);

    static constexpr int kRetryIntervalMs = 1000;
    static constexpr int kLogIntervalMs = 60000;
    // Both connections to the file wait at most 100 ms for another program's
    // lock; a "file:" name opens as SQLite's URI (the store kept in memory).
    static constexpr const char *kBusyTimeout = "QSQLITE_BUSY_TIMEOUT=100;QSQLITE_OPEN_URI";

private:
    struct State;
    std::unique_ptr<State> d;
    QThread *m_thread = nullptr;
};
