#pragma once

// The screenshot history: earlier captures as maps of named values, one file
// "<ms since epoch>.his" each in the history folder "_ScreenshotRecord", up
// to the count set in the screenshot settings (0 turns it off). The store
// knows no keys: it keeps and returns any map.
//
// A push never slows the output that made it: the record (and whatever
// pictures it still has to encode) is written on a worker thread, in push
// order, once the current event is done. Until then getData answers from
// memory. A record is listed only once its file is written in full.
//
// Contract: no write task addresses the store. A task holds a share of the
// store's writes (their queue, locks and outcomes), which last as long as
// the store or a task does; only the GUI thread finds the store itself.
// release() writes what is still queued and waits for a write under way, so
// a task that runs after it has nothing left to write, and the next store
// lists every record whole. The store is the GUI thread's: instance(),
// release() and every member are called there.
// Callers of release(): the tests that start the history afresh
// (app/presets/tests test_historystores). The program keeps its store to the
// end and writes what is queued at about-to-quit (waitForWrites).

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class HistoryShot
{
public:
    // Makes the record's map; runs on a worker thread (or the GUI thread
    // while the record is read before it is written).
    using RecordMaker = std::function<QVariantMap()>;
    using Clock = std::function<qint64()>;

    static HistoryShot *instance();
    // Lets the history go after its writes; the next instance() lists the
    // folder again. A write task still to come finds nothing to write.
    static void release();
    // Milliseconds since the epoch; the system clock unless replaced.
    static void setClock(Clock clock);
    // Called on the worker thread as a write task starts, before it writes
    // (tests hold a task there).
    static void setTaskStartHook(std::function<void()> hook);

    void push(const QVariantMap &record);
    void push(RecordMaker makeRecord);
    // Index 0 is the oldest, -1 the newest; empty outside the list, while the
    // history is off, or for a file that does not read as a record.
    QVariantMap getData(int index);
    int size();
    // Deletes the folder with everything in it.
    void clear();
    // Returns once every pushed record is written or has failed.
    void waitForWrites();

    static QString folder();
    // The file's form: a Qt 5.15 data stream of the map, keys in descending order.
    static QByteArray serialize(const QVariantMap &record);
    // Empty for anything that is not that form.
    static QVariantMap deserialize(const QByteArray &bytes);

private:
    struct Job
    {
        QString name;
        RecordMaker make;
    };
    struct Written
    {
        QString name;
        bool ok;
    };
    // Shared with the write tasks.
    class Writes;

    HistoryShot();
    ~HistoryShot();
    QString nextName();
    void prune(int limit);
    void collectWritten();

    QStringList m_names;     // written records, oldest first
    QList<Job> m_pending;    // pushed, not yet written, oldest first
    QSet<QString> m_dropped; // pruned while pending: deleted once written
    qint64 m_lastStamp = 0;
    std::shared_ptr<Writes> m_writes;
};
