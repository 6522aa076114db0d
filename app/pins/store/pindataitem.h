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
    bool hasPendingChanges() const { return m_data.hasChanges(); }
    // Set by a kind whose restore failed on a file that exists but could not
    // be read: the manager keeps the row (closed) and its files.
    void setKeepAfterFailedRestore(bool keep) { m_keepAfterFailedRestore = keep; }
    bool keepAfterFailedRestore() const { return m_keepAfterFailedRestore; }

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

    // A failed write keeps its changes pending for the next update.
    void create();
    void update();
    // Removes the pin's files in the Data folder and its rows; true when the
    // row is gone.
    bool deleteItself();

private:
    QString text(const char *column) const;

    DataItem m_data;
    int m_id = -1;
    bool m_noStore = false;
    bool m_keepAfterFailedRestore = false;
};

QDebug operator<<(QDebug debug, const PinDataItem &item);
