#pragma once

// The pin store's SQLite file: one connection for the process, the generic
// row record with its pending changes, the insert and update builders and
// every statement the pin manager runs on tables PinItem and PinImageItem.
// Only a store that was read and found damaged (not a database, corrupt,
// tables it cannot fill) is moved aside and a new one started. One that
// could not be opened or read (EIO, EACCES, EMFILE) is tried again for about
// 3 s, then left as it is: the run keeps its pins in memory and the user is
// told. One that refuses writes (a lock, a full or read-only disk) stays in
// use and the writer tries again. A statement waits at most 100 ms for a
// lock, and a read none while the writer finds the file held.
// Writes are queued to the store's writer thread: a new row's id is
// reserved at once, and every read first lets the writer try what is queued.
// Changes a former run could not write are replayed before anything else.

#include "pinchangehook.h"
#include "pinstorewriter.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class PinDataItem;
class PinWindowData;

// Column values of one row plus the values set since the last write.
class DataItem
{
public:
    QVariant value(const QString &column) const;
    // Marks the column only when the value differs from what value() gives
    // (an empty text differs from no value).
    void setValue(const QString &column, const QVariant &v);
    void commitChanges();
    // Called after each value set that marks a column.
    void setOnChange(std::function<void()> call) { m_onChange.set(std::move(call)); }

    const QMap<QString, QVariant> &changes() const { return m_changes; }
    bool hasChanges() const { return !m_changes.isEmpty(); }

private:
    QMap<QString, QVariant> m_values;
    QMap<QString, QVariant> m_changes;
    PinChangeHook m_onChange;
};

class DataQuery
{
public:
    DataQuery(const QString &filePath, const QString &connectionName);
    virtual ~DataQuery();

    // The new row's id (the one given in column "id", or one reserved for
    // it), or -1 when none can be reserved yet; the row is written later.
    int addNewItemToTable(const QString &table, const QMap<QString, QVariant> &columns);
    // True once queued; a failed write stays queued and is tried again.
    bool updateItemInTable(const QString &table, int id, const QMap<QString, QVariant> &columns);

    QString connectionName() const { return m_connectionName; }
    // The file the connection holds, or the in-memory store.
    QString openedPath() const { return m_openedPath; }
    PinStoreWriter *writer() const { return m_writer.get(); }

    // One statement with named values on `connection`, as the writer runs it.
    static PinStoreWriter::Result runStatement(const QString &connection, const QString &sql,
                                               const QMap<QString, QVariant> &bindings);
    // The same with the caller's query, left on its result.
    static PinStoreWriter::Result runQuery(const QString &connection, QSqlQuery &query, const QString &sql,
                                           const QMap<QString, QVariant> &bindings);
    // One queued change, on the writer thread.
    static PinStoreWriter::Result runChange(const QString &connection, const PinStoreChange &change);

    // Reads wait for a lock only while the writer is not kept out by one.
    void matchReadWait();

protected:
    // Closes the connection and opens filePath (as checked) in its place.
    void reopen(const QString &filePath);
    // This run's store lives in memory; the file is left as it is.
    void useInMemoryStore();
    // Started once the file is settled (moved aside or not).
    void startWriter(const QString &filePath);
    // Learns the table's next free id, when the file can be read.
    void reserveFirstId(const QString &table);

private:
    // The next free id of a table with AUTOINCREMENT ids, or -1 while the
    // file cannot be read.
    int reserveId(const QString &table);

    QString m_connectionName;
    QString m_openedPath;   // the store file, or the in-memory store a link there left
    QHash<QString, int> m_nextIds;
    bool m_readsDoNotWait = false;
    // Above the ids of the rows changes kept by a former run make.
    QHash<QString, int> m_idFloors;
    std::unique_ptr<PinStoreWriter> m_writer;
};

namespace PinStoreDetail {
// Where a test steps in: right after the store file's name was checked.
void setCheckedHook(std::function<void()> hook);
// SQLite opens by name and follows links there: each connection, before
// its first statement, must hold the file that was checked (no link on the
// way), by the name SQLite resolved.
bool opensCheckedFile(const QSqlDatabase &db, const QString &filePath);
// Opens db on filePath; a file other than the checked one is closed at once
// and the connection opened in memory. The path it holds.
QString openChecked(QSqlDatabase &db, const QString &filePath, const char *who);
} // namespace PinStoreDetail

class PinDataQuery : public DataQuery
{
public:
    static PinDataQuery *entry();
    // Writes what is queued and closes the store (the quit does this).
    static void release();
    // A query for reading, after the writer tried what was queued before.
    static QSqlQuery query();
    static void settle();
    // True while a write of the row is queued (tried and failed, or not yet tried).
    static bool isRowPending(int id);
    // Queues the checked write of a pin's meta file with its values as they
    // are now; they count as saved from here, and a failed write is tried again.
    static void saveMeta(PinWindowData &data, const QString &path);
    // Queues the checked write of a pin's file that could not be written at
    // once (its picture); kept for the next start like any change.
    static void keepFile(const QString &path, const QByteArray &bytes);

    int addNewItem(const QMap<QString, QVariant> &columns);
    bool updateItem(int id, const QMap<QString, QVariant> &columns);

    static QList<PinDataItem> queryItem(QSqlQuery &query);
    static QList<PinDataItem> queryItem(const QString &sql);
    static QList<PinDataItem> queryItem(unsigned id);
    // An empty group is refused: closing every group's pins at once is not wanted.
    static void setCloseAllPinWindow(const QString &group);
    // An empty source moves the rows whose group is NULL.
    static void changeGroup(const QString &dstGroup, const QString &srcGroup);
    // An empty group covers every group.
    static QList<PinDataItem> queryPinScreenItems(const QString &group);
    static void changePinToGroup(int id, const QString &group);
    static QList<PinDataItem> queryItemByGroup(const QString &group);
    static QList<PinDataItem> queryLastCreateItemNoOnScreen(const QString &group);
    static QList<PinDataItem> queryLastCloseItem(const QString &group);
    // One page of at most kPageSize closed rows, newest closed first (the
    // later id first of rows closed at once); an empty group covers every
    // group.
    static QList<PinDataItem> queryCloseItemAfter(int offset, const QString &group);
    // Deletions of many rows, each with its image row and its own files
    // (deleteItself's rule).
    //
    // Contract: what goes is picked by the writer when it comes to the
    // deletion, after every change queued before it, so the rows it looks at
    // are the rows as those changes leave them: a pin closed, moved or put
    // on screen a moment ago counts, a row whose deletion is queued does not.
    // No read of the GUI thread and no time limit decides what goes, so the
    // outcome is the same whatever the writer's pace. A row without a base
    // name stays (deleteItself refuses it too). A refused write keeps the
    // deletion queued; tried again it picks anew. Queued at a quit, the next
    // start carries it out first.
    //
    // The closed rows of `group` (every group when empty) beyond the newest
    // `keep`, in the order of queryCloseItemAfter: once carried out the group
    // keeps at most `keep` closed rows that can be deleted. Callers:
    // PinWindowManager::removeOldPinWindowRecord (a pin closed, the history
    // limit changed) and removeAllHistoryPinWindowRecord (keep 0, every
    // group: the clear-history dialog).
    static void deleteClosedAfter(int keep, const QString &group);
    // Every row of the group. Caller: PinWindowManager::clearGroupPin (a
    // group removed with its pins).
    static void deleteGroupRows(const QString &group);
    // Every row on screen but those of `open` (pins still open). Caller:
    // PinWindowManager::removeAllPinWindowOnScreen (the clear-history dialog).
    static void deleteOnScreenRows(const QSet<int> &open);

    static constexpr int kPageSize = 200;
    // The waits between tries of a store that could not be read: 0.2 s,
    // twice as long each time, up to 1.6 s (3 s in all).
    static constexpr int kFirstOpenRetryMs = 200;
    static constexpr int kLastOpenRetryMs = 1600;

    // Column names of a table, in table order.
    QStringList tableColumnNames(const QString &table) const;

private:
    explicit PinDataQuery(const QString &filePath);
    // Queues the deletion of the rows "SELECT id, type, saveBasename
    // <fromWhere>" picks when the writer comes to it.
    static void deleteSelected(const QString &fromWhere, const QVariantMap &bindings);
    // "FROM ... ORDER BY" of the group's closed rows, newest first.
    static QString closedRows(const QString &group);
    static QVariantMap groupBinding(const QString &group);
    void initTables();
    void initPinItemTable();
    void initPinImageItemTable();
    void createTable(const QString &sql);
    // Makes the tables and tries a write into both; the error of a refusal,
    // when nothing of it stays in the file.
    QSqlError prepareTables();
    // Moves an unusable file aside and opens a new one in its place.
    void setFileAside(const QString &filePath);
    bool addTableColumn(const QString &table, const QString &column, const QString &type);
};
