#pragma once

// The program-wide store for small remembered state ("don't ask again"
// flags, device id, region, tutorial progress): an INI file, one instance.

#include "zorutils_export.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

class QTemporaryDir;
class ZorHeldValues;
class ZorLocalStoreWriter;

class ZORUTILS_EXPORT ZorLocalStorage : public QObject
{
public:
    ZorLocalStorage();
    ~ZorLocalStorage() override;

    // Attaches the store to its INI file; called once at start-up. A second
    // call moves the store to the new file after writing the old one. Values
    // that would reach Qt's unchecked variant reader and fail the bounded one
    // are dropped from the file first, with a warning; so they are before
    // every later read of the file (each save, QSettings' own syncs).
    void init(QString path);

    // Values as the program set them, at once. What another program changed
    // in the file is merged at the store's next write and reads back from
    // then on; a value set here since wins.

    QVariant get(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QVariant operator[](const QString &key) const;
    void set(const QString &key, const QVariant &value);
    // Removes the key and every key beneath it ("A" also removes "A/B").
    void remove(const QString &key);
    // Changes reach the file on the store's own thread, once per burst of
    // changes (a few tens of milliseconds after the first one), and when the
    // application goes; the GUI thread never waits for the disk.
    // save() asks for the pending changes to be written at once and returns
    // without waiting: false when the store is closed or its last write
    // failed (the changes stay pending and are tried again).
    bool save();
    // Writes pending changes now and waits for the result (at quit, before a
    // restart or hand-over); false when the file cannot be written.
    bool saveAndWait();

    // The store's file; empty before init().
    QString path() const;

    bool contains(const QString &key) const;

private:
    bool checkInitialized() const;
    // Writes what is pending and closes the file.
    void close();

    ZorHeldValues *m_settings = nullptr;          // the values, in memory
    std::unique_ptr<ZorLocalStoreWriter> m_writer;   // writes the file
    std::unique_ptr<QTemporaryDir> m_scratch;   // QSettings' own copy of the file
    QString m_path;
};

// The one store every deliverable shares.
ZORUTILS_EXPORT extern ZorLocalStorage LocalStorage;

// Byte forms of variant containers, as QDataStream writes them. Reading goes
// through the bounded reader (zorboundedreader.h): bytes holding a type it
// does not accept read as empty.
ZORUTILS_EXPORT QByteArray toQByteArray(const QMap<QString, QVariant> &map);
ZORUTILS_EXPORT QByteArray toQByteArray(const QList<QVariant> &list);
ZORUTILS_EXPORT QMap<QString, QVariant> toQVariantMap(const QByteArray &bytes);
ZORUTILS_EXPORT QList<QVariant> toQVariantList(const QByteArray &bytes);
