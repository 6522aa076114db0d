#pragma once

// One change of the pin store while it waits to be written: what it touches
// (its keys) and what it does, as plain values, so that a change the store
// cannot take now can be kept in a file and carried out at the next start.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

struct PinStoreChange
{
    enum class Kind { Statement = 1, DeleteRow = 2, WriteFile = 3, DeleteSelected = 4 };

    Kind kind = Kind::Statement;
    // "db:<table>:<id>" a row, "db:*" statements over many rows, "file:<path>"
    // a file, "file:*" a change over many files.
    QStringList keys;
    // Statement: the SQL and its named values. DeleteSelected: the SELECT of
    // table PinItem that picks the rows to delete, and its named values.
    QString sql;
    QVariantMap bindings;
    // DeleteRow: the row (-1 none), whether it has an image row, and the
    // pin's files: its base name in the Data folder and its meta file.
    // DeleteSelected: the Data folder of the rows' files.
    int id = -1;
    bool image = false;
    QString dataDir;
    QString base;
    // WriteFile: the file and its whole new content; DeleteRow: the meta file.
    QString path;
    QByteArray bytes;

    static PinStoreChange statement(const QStringList &keys, const QString &sql, const QVariantMap &bindings);
    static PinStoreChange writeFile(const QString &path, const QByteArray &bytes);
    static PinStoreChange deleteRow(const QStringList &keys, int id, bool image, const QString &dataDir,
                                    const QString &base, const QString &metaPath);
    // Deletes every row the SELECT picks when the writer comes to it, as
    // DeleteRow deletes one, so the pick sees every change queued before it.
    static PinStoreChange deleteSelected(const QString &select, const QVariantMap &bindings, const QString &dataDir);

    // The form a recovery file keeps; fromVariant() is false for anything
    // that is not one.
    QVariant toVariant() const;
    static bool fromVariant(const QVariant &value, PinStoreChange *change);
};
