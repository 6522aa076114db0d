#pragma once

// The pin store's writes, carried out on a thread of their own so that a
// store file held by another program, or a slow disk, never holds up the
// windows. Jobs run in the order they came; a job that fails stays queued
// and is tried again later, and so does every later job that touches what
// it touches (its keys), so the last write always wins. Reads of the store
// first call settle(), so they see what was queued before them.

#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

class PinStoreWriter
{
public:
    enum class Outcome { Written, Busy, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Written;
        QSqlError error;
    };
    // Runs on the writer thread with the name of its own connection to the file.
    using Job = std::function<Result(const QString &connection)>;

    // Keys name what a job touches: "db:<table>:<id>" a row, kAllRows
    // statements over many rows, "file:<path>" a file.
    static constexpr const char *kAllRows = "db:*";
    static QString rowKey(const QString &table, int id);
    static QString fileKey(const QString &path);

    explicit PinStoreWriter(const QString &databasePath);
    // Writes what is still queued (flush()) and ends the thread.
    ~PinStoreWriter();

    // A job that `supersedes` takes the place of the last queued job when
    // that one has the same keys and has not started (a whole file written
    // again makes the older write needless).
    void enqueue(const QStringList &keys, Job job, bool supersedes = false);
    // Returns once every job queued before the call has been tried at least
    // once (each statement waits at most the store's short busy timeout).
    void settle();
    // Tries the queue until it is empty or `timeoutMs` passed; false when
    // changes are left unwritten.
    bool flush(int timeoutMs);
    bool isPending(const QString &key) const;
    int pendingCount() const;

    // Called on the writer thread before each job (tests watch the thread).
    static void setJobObserver(std::function<void()> observer);

    static constexpr int kRetryIntervalMs = 1000;
    // Both connections to the file wait at most 100 ms for another program's
    // lock; a "file:" name opens as SQLite's URI (the store kept in memory).
    static constexpr const char *kBusyTimeout = "QSQLITE_BUSY_TIMEOUT=100;QSQLITE_OPEN_URI";

private:
    struct State;
    std::unique_ptr<State> d;
    QThread *m_thread = nullptr;
};
