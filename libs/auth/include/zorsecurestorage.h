#pragma once

// The sealed login storage: a small text map kept in memory and written as a
// whole, after every change, to one AES-256-GCM sealed file (base + ".bin2")
// under a random master key held by a key store. Normal mode starts over
// empty when data cannot be used (a reset replaces the unusable file and no
// other); preserve mode never deletes or replaces anything because of a
// failure and reports itself unavailable instead.
// Older login files (base + ".bin", base itself as INI) are carried over once.

#include "zorauth_export.h"
#include "zorsecurekeystore.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

enum SecureStorageError : int {
    NoError = 0,
    KeyStoreUnavailable = 1,
    KeyStoreAccessDenied = 2,
    KeyStoreFailure = 3,
    KeyStoreWriteFailure = 4,
    KeyGenerationFailed = 5,
    MasterKeyLost = 6,
    StorageReadFailed = 7,
    StorageCorrupted = 8,
    StorageWriteFailed = 9,
    MigrationFailed = 10,
    CleanupFailed = 11,
};

class ZorMachineDpapiStorage;

class ZORAUTH_TESTS_EXPORT ZorSecureStorageStrategy2
{
public:
    enum LoadResult { Loaded = 0, CannotRead = 1, Invalid = 2 };

    static constexpr int kMaxEntries = 64;
    static constexpr int kMaxKeyLength = 256;
    static constexpr int kMaxValueLength = 8388608;
    static constexpr qint64 kMaxFileSize = 16777216;

    // The Secret Service store with the key file ".ZorbelSecureStorageKey.bin"
    // beside basePath, key name "ZorbelSecureStorageKey", normal mode.
    explicit ZorSecureStorageStrategy2(const QString &basePath);
    ZorSecureStorageStrategy2(const QString &basePath, std::unique_ptr<ZorSystemSecureKeyStore> keyStore,
                              const QString &keyName, bool preserveOnFailure = false, bool deferInitialize = false);
    ~ZorSecureStorageStrategy2();
    ZorSecureStorageStrategy2(const ZorSecureStorageStrategy2 &) = delete;
    ZorSecureStorageStrategy2 &operator=(const ZorSecureStorageStrategy2 &) = delete;

    QString read(const QString &key) const;
    bool contains(const QString &key) const;
    void write(const QString &key, const QString &value);
    // All entries as one change; true when the sealed file was written.
    // allowWhenUnavailable: a complete new login may replace data that is
    // unavailable this run (a locked or absent key store).
    bool writeValues(const QMap<QString, QString> &values, bool allowWhenUnavailable);
    void remove(const QString &key);
    bool isReady() const;
    SecureStorageError lastError() const;
    void initialize();

    // A machine-bound store that, once installed, answers every read and
    // change instead of the sealed file; the program installs none.
    void setMachineStore(std::unique_ptr<ZorMachineDpapiStorage> store);

    QString sealedPath() const { return m_sealedPath; }

    // The file format; public for the migration and for tests.
    bool saveSettingsToPath(const QMap<QString, QString> &map, const QString &path) const;
    int loadSettingsFromPath(const QString &path, QMap<QString, QString> &out) const;
    int loadLegacySettings(QMap<QString, QString> &out) const;

    // Names of the login keys that older files may hold.
    static QStringList legacyLoginKeys();
    // The Secret Service behind a strict key file fallback beside basePath.
    static std::unique_ptr<ZorSystemSecureKeyStore> createDefaultKeyStore(const QString &basePath);
    static QString defaultKeyName();

private:
    void enterEmptyState(SecureStorageError error);
    // Replaces the sealed file alone; no other file is touched.
    bool resetSealedFile(const QMap<QString, QString> &settings, SecureStorageError error);
    // A sealed file that cannot be used: it is replaced by what an older
    // login file beside it holds, or by an empty one.
    void replaceUnusableSealedFile(SecureStorageError error);
    bool discardPersistedSettings() const;
    bool cleanupLegacyFiles() const;
    bool removeFiles(const QStringList &paths, const char *prefix) const;
    bool initializeMasterKey(bool &lost);
    bool generateAndStoreMasterKey();
    bool ensureMasterKeyForWrite();
    bool invalidateMasterKey();
    bool persistCurrentSettings();
    SecureStorageError mapSystemStoreError(int code) const;
    // Sealed, ".bin" or INI login data on disk.
    bool storedDataExists() const;
    // Whether a change may go ahead on a not-ready instance (and makes it ready).
    bool recoverForChange(bool allowWhenUnavailable, const char *operation);

    int loadLegacyBin(QMap<QString, QString> &out) const;
    int loadLegacyIni(QMap<QString, QString> &out) const;
    bool migrateLegacyStorage();

    QString m_basePath;
    QString m_legacyBinPath;
    QString m_sealedPath;
    QString m_migratingPath;
    QString m_keyName;
    QByteArray m_masterKey;
    QMap<QString, QString> m_settings;
    std::unique_ptr<ZorSystemSecureKeyStore> m_keyStore;
    std::unique_ptr<ZorMachineDpapiStorage> m_machineStore;
    bool m_preserveOnFailure = false;
    bool m_ready = false;
    // Set when the data on disk could not be reached this run (locked or
    // absent key store): it is kept for a later start.
    bool m_heldBack = false;
    // A new login is replacing held-back data: an unreachable key store
    // then gets a new master key.
    bool m_replacing = false;
    // The last key read failed because the store could not be reached
    // while login data was on disk.
    bool m_keyUnreachable = false;
    SecureStorageError m_errorCode = NoError;
};

// The older ".bin" login store, kept for reading and converting old files
// (and for tests, which write them with it). Its key comes from the
// machine's identifier.
class ZORAUTH_TESTS_EXPORT ZorSecureStorageStrategy
{
public:
    explicit ZorSecureStorageStrategy(const QString &basePath);
    // A store keyed for another machine identifier.
    ZorSecureStorageStrategy(const QString &basePath, const QByteArray &machineId);

    QString encryptKey(const QString &key) const;
    void write(const QString &key, const QString &value);
    QString read(const QString &key) const;
    void remove(const QString &key);
    bool contains(const QString &key) const;
    bool saveToFile() const;
    bool loadFromFile();

private:
    void load(const QString &basePath);

    QByteArray m_legacyKey;
    QString m_binPath;
    QMap<QString, QByteArray> m_storedEntries;
};

// A machine-bound login store that has no storage of its own on Linux: it
// never becomes ready, refuses every change and only checks what older
// login data it could carry over. Nothing in the program uses it.
class ZORAUTH_TESTS_EXPORT ZorMachineDpapiStorage
{
public:
    ZorMachineDpapiStorage(const QString &basePath, std::unique_ptr<ZorSystemSecureKeyStore> keyStore,
                           const QString &keyName);
    ~ZorMachineDpapiStorage();

    void initialize();
    bool migrateLegacy();
    bool saveSettings(const QMap<QString, QString> &) const { return false; }
    int loadSettings(QMap<QString, QString> &) const { return ZorSecureStorageStrategy2::CannotRead; }
    void cleanupLegacy() const;
    bool writeValues(const QMap<QString, QString> &values, bool allowWhenUnavailable);
    QString read(const QString &key) const;
    bool contains(const QString &key) const;
    void remove(const QString &key);
    bool isReady() const { return m_ready; }
    int lastError() const { return m_errorCode; }

private:
    QString m_basePath;
    QString m_machineBinPath;
    QString m_keyName;
    std::unique_ptr<ZorSystemSecureKeyStore> m_keyStore;
    QMap<QString, QString> m_settings;
    bool m_ready = false;
    int m_errorCode = KeyStoreUnavailable;
};
