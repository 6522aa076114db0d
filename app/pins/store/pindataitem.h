#pragma once

// One row of table PinItem in memory: setters record changes, create() and
// update() write them, deleteItself() removes the pin's files and rows.

#include "pindatabase.h"

#include <QPoint>
#include <QString>

class QDebug;
class QSqlQuery;

class PinDataItem
{
public:
    PinDataItem() = default;
    // The query's current row; nothing is pending afterwards.
    explicit PinDataItem(QSqlQuery *query);

    int ID() const { return m_id; }
    bool isNoStore() const { return m_noStore; }
    void setNoStore(bool noStore) { m_noStore = noStore; }
    // Changes not yet in the file: set here since the last write, or queued
    // and not yet written.
    bool hasPendingChanges() const;
    // Changes set here and not yet handed to the store's writer.
    bool hasUnsentChanges() const { return m_data.hasChanges(); }
    // Called after each change set here (not for a copy of the row).
    void setOnChange(std::function<void()> call) { m_data.setOnChange(std::move(call)); }
    // Set by a kind whose restore failed on a file that exists but could not
    // be read: the manager keeps the row (closed) and its files.
    void setKeepAfterFailedRestore(bool keep) { m_keepAfterFailedRestore = keep; }
    bool keepAfterFailedRestore() const { return m_keepAfterFailedRestore; }
    // Set with the system's words when the restore failed because a file
    // could not be read (EIO): a read error changes no row.
    void setReadFailedAtRestore(const QString &cause) { m_readFailedAtRestore = cause; }
    QString readFailedAtRestore() const { return m_readFailedAtRestore; }
    // Set when the restore deleted the row: a file it needs is gone (a quit
    // that could not write it), and the user is told which pin went.
    void setLostAtRestore(bool lost) { m_lostAtRestore = lost; }
    bool lostAtRestore() const { return m_lostAtRestore; }

    void setSubItemID(int id);
    int subItemID() const;
    void setPos(const QPoint &pos);
    QPoint pos() const;
    void setType(const QString &type);
    QString type() const;
    void setDevice(const QString &device);
    QString device() const;
    void setSaveBasename(const QString &name);
    QString saveBasename() const;
    // Closing stamps the close time, also on a row already closed.
    void setPinOnScreen(bool on);
    bool pinOnScreen() const;
    void setMarkText(const QString &text);
    void setGroup(const QString &group);
    QString group() const;
    void setTitle(const QString &title);
    QString title() const;
    void setMimeText(const QString &text);
    QString mimeText() const;

    // The row's values go to the store's writer; a failed write stays queued
    // there and is tried again. A row without an id yet (the file could not
    // be read) keeps its changes for the next update.
    void create();
    void update();
    // Queues the removal of the pin's rows and then of its files in the Data
    // folder; while the row cannot be deleted its files stay. True when a
    // stored row is to go.
    bool deleteItself();
    // The queued deletion, on the store's writer thread. A stored pin's files
    // are found through the base name its row holds (the change's own is
    // used only for a pin that has no row), and no deletion reaches the
    // store's own files (the store file and every file named after it).
    static PinStoreWriter::Result runDelete(const QString &connection, const PinStoreChange &change);
    // Picks the rows by the change's SELECT, taking only their ids, then
    // deletes each as runDelete does; a row without a base name stays.
    static PinStoreWriter::Result runDeleteSelected(const QString &connection, const PinStoreChange &change);

private:
    QString text(const char *column) const;

    DataItem m_data;
    int m_id = -1;
    bool m_noStore = false;
    bool m_keepAfterFailedRestore = false;
    QString m_readFailedAtRestore;
    bool m_lostAtRestore = false;
};

QDebug operator<<(QDebug debug, const PinDataItem &item);
