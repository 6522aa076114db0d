#pragma once

// What the pin end-to-end tests read of a running program: the rows of its
// pin store, and screen areas kept as pictures.

#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

inline int onScreenRows(const QString &database)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE pinOnScreen = 1")) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return count;
}

inline void saveArtifact(const QImage &screen, const QRect &area, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    screen.copy(area).save(QDir(folder).filePath(name));
}
