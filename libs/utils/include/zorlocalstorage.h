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
class ZorCheckedSettings;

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

    QVariant get(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QVariant operator[](const QString &key) const;
    void set(const QString &key, const QVariant &value);
    // Removes the key and every key beneath it ("A" also removes "A/B").
    void remove(const QString &key);
    // Writes pending changes now (before a restart or hand-over); false when
    // the file cannot be written (the changes stay pending).
    bool save();

    bool contains(const QString &key) const;

private:
    bool checkInitialized() const;
    // Writes what is pending and closes the file.
    void close();

    ZorCheckedSettings *m_settings = nullptr;
    std::unique_ptr<QTemporaryDir> m_scratch;   // QSettings' own copy of the file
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
