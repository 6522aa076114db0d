#pragma once

// Pin store files this version cannot use, as a test writes them: random
// bytes, and the file of a newer version whose PinItem table has one more
// column that must be filled; and a store file held by another connection.

#include <QByteArray>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

inline QByteArray randomStoreBytes()
{
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// One pin on screen in it.
inline bool writeNewerSchemaStore(const QString &path)
{
    const QString name = QStringLiteral("newer-schema");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        ok = db.open()
            && q.exec(QStringLiteral(
                "CREATE TABLE \"PinItem\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"type\" TEXT NOT NULL, "
                "\"createTime\" DATETIME NOT NULL, \"closeTime\" DATETIME, \"device\" TEXT NOT NULL, "
                "\"subItem\" INTEGER, \"posX\" INTEGER NOT NULL, \"posY\" INTEGER NOT NULL, \"mimeText\" TEXT, "
                "\"markText\" TEXT, \"pinOnScreen\" BOOLEAN NOT NULL, \"title\" TEXT, \"collect\" TEXT, "
                "\"saveBasename\" TEXT NOT NULL, \"group\" TEXT, \"screenId\" TEXT NOT NULL)"))
            && q.exec(QStringLiteral("INSERT INTO PinItem (type, createTime, device, posX, posY, pinOnScreen, "
                                     "saveBasename, screenId) VALUES ('Image', '2024-01-01T00:00:00.000', 'h', 3, 4, "
                                     "1, 'b', 's')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Another connection to a store file that holds its write lock, as another
// program would, until it goes.
class StoreLock
{
public:
    explicit StoreLock(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~StoreLock() { release(); }
    bool isHeld() const { return m_held; }
    void release()
    {
        if (!QSqlDatabase::contains(kName))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(kName);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
        m_held = false;
    }

private:
    const QString kName = QStringLiteral("holder");
    bool m_held = false;
};
