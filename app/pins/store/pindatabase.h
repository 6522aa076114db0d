#pragma once

// The pin store's SQLite file: one connection for the process, the generic
// row record with its pending changes, the insert and update builders and
// every statement the pin manager runs on tables PinItem and PinImageItem.
// A file that refuses writes for another reason than a lock is moved aside
// and a new one started; a statement waits at most 100 ms for a lock.

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class PinDataItem;

// Column values of one row plus the values set since the last write.
class DataItem
{
public:
    QVariant value(const QString &column) const;
    // Marks the column only when the value differs from what value() gives
    // (an empty text differs from no value).
    void setValue(const QString &column, const QVariant &v);
    void commitChanges();

    const QMap<QString, QVariant> &changes() const { return m_changes; }
    bool hasChanges() const { return !m_changes.isEmpty(); }

private:
    QMap<QString, QVariant> m_values;
    QMap<QString, QVariant> m_changes;
};

class DataQuery
{
public:
    DataQuery(const QString &filePath, const QString &connectionName);
    virtual ~DataQuery();

    // The new row id, or -1.
    int addNewItemToTable(const QString &table, const QMap<QString, QVariant> &columns);
    bool updateItemInTable(const QString &table, int id, const QMap<QString, QVariant> &columns);

    QString connectionName() const { return m_connectionName; }

private:
    QString m_connectionName;
};

class PinDataQuery : public DataQuery
{
public:
    static PinDataQuery *entry();
    static void release();
    static QSqlQuery query();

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
    // One page of at most kPageSize closed rows, newest closed first; an
    // empty group covers every group.
    static QList<PinDataItem> queryCloseItemAfter(int offset, const QString &group);
    static bool deleteItem(const QString &table, unsigned id);

    static constexpr int kPageSize = 200;

    // Column names of a table, in table order.
    QStringList tableColumnNames(const QString &table) const;

private:
    explicit PinDataQuery(const QString &filePath);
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
