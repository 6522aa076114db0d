#include "zorsecurestorage.h"

#include "zoraesgcm.h"
#include "zorlogsanitizer.h"
#include "zorloginfile_p.h"
#include "zorsecretwipe_p.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

using ZorLogSanitizer::SafePathForLog;
using ZorLogSanitizer::SafeTextForLog;

const char kDefaultKeyName[] = "ZorbelSecureStorageKey";
const char kFallbackKeyFile[] = ".ZorbelSecureStorageKey.bin";
constexpr qint32 kMagic = 0x5A535332; // "ZSS2"
constexpr qint16 kFormatVersion = 1;
constexpr qint8 kCipherAesGcm = 1;
constexpr int kHeaderSize = 11;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

QByteArray associatedData()
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_13);
    out << kMagic << kFormatVersion << kCipherAesGcm;
    return header;
}

bool validEntry(const QString &key, const QString &value)
{
    return !key.isEmpty() && key.size() <= ZorSecureStorageStrategy2::kMaxKeyLength
        && value.size() <= ZorSecureStorageStrategy2::kMaxValueLength;
}

bool serializeSettings(const QMap<QString, QString> &map, QByteArray &payload)
{
    payload.clear();
    if (map.size() > ZorSecureStorageStrategy2::kMaxEntries) {
        qWarning("[ZorSecureStorageStrategy2::SerializeSettings] Too many settings entries");
        return false;
    }
    QBuffer buffer(&payload);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(QDataStream::Qt_5_13);
    out << qint32(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!validEntry(it.key(), it.value())) {
            qWarning("[ZorSecureStorageStrategy2::SerializeSettings] Invalid settings entry size");
            buffer.close();
            zorWipe(payload);
            return false;
        }
        out << it.key() << it.value();
    }
    if (out.status() != QDataStream::Ok || payload.size() > ZorSecureStorageStrategy2::kMaxFileSize) {
        qWarning("[ZorSecureStorageStrategy2::SerializeSettings] Cannot serialize settings");
        buffer.close();
        zorWipe(payload);
        return false;
    }
    return true;
}

bool deserializeSettings(const QByteArray &payload, QMap<QString, QString> &map)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_5_13);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || static_cast<quint32>(count) > ZorSecureStorageStrategy2::kMaxEntries)
        return false;
    QMap<QString, QString> parsed;
    for (qint32 i = 0; i < count; ++i) {
        QString key;
        QString value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok || !validEntry(key, value) || parsed.contains(key))
            return false;
        parsed.insert(key, value);
    }
    if (!in.atEnd())
        return false;
    map = parsed;
    return true;
}

// Storage codes for key store answers that mean "cannot reach the key now".
bool isUnreachable(int keyStoreCode)
{
    return keyStoreCode == SecureKeyStoreError::AccessDenied || keyStoreCode == SecureKeyStoreError::Unavailable
        || keyStoreCode == SecureKeyStoreError::ReadFailed;
}

} // namespace

QStringList ZorSecureStorageStrategy2::legacyLoginKeys()
{
    return {QStringLiteral("zorAccessToken"),   QStringLiteral("zorAccessTokenExpiresAt"),
            QStringLiteral("zorRefreshToken"),  QStringLiteral("zorRefreshTokenExpiresAt"),
            QStringLiteral("zorUserInfo"),      QStringLiteral("zorUserAttributes")};
}

std::unique_ptr<ZorSystemSecureKeyStore> ZorSecureStorageStrategy2::createDefaultKeyStore(const QString &basePath)
{
    // Strict: a key store that cannot be reached now never reads as "no key",
    // so a locked keyring never costs the user a stored login.
    return CreateFallbackSecureKeyStore(ZorSystemSecureKeyStore::create(),
                                        QFileInfo(basePath).dir().filePath(QString::fromLatin1(kFallbackKeyFile)), true);
}

QString ZorSecureStorageStrategy2::defaultKeyName()
{
    return QString::fromLatin1(kDefaultKeyName);
}

ZorSecureStorageStrategy2::ZorSecureStorageStrategy2(const QString &basePath)
    : ZorSecureStorageStrategy2(basePath, createDefaultKeyStore(basePath), defaultKeyName())
{
}

ZorSecureStorageStrategy2::ZorSecureStorageStrategy2(const QString &basePath,
                                                     std::unique_ptr<ZorSystemSecureKeyStore> keyStore,
                                                     const QString &keyName, bool preserveOnFailure,
                                                     bool deferInitialize)
    : m_basePath(basePath)
    , m_legacyBinPath(basePath + QStringLiteral(".bin"))
    , m_sealedPath(basePath + QStringLiteral(".bin2"))
    , m_migratingPath(basePath + QStringLiteral(".bin2.migrating"))
    , m_keyName(keyName)
    , m_keyStore(std::move(keyStore))
    , m_preserveOnFailure(preserveOnFailure)
{
    if (!deferInitialize)
        initialize();
}

ZorSecureStorageStrategy2::~ZorSecureStorageStrategy2()
{
    // The key goes first, then the stores that could still be asked for it.
    zorWipe(m_masterKey);
    m_machineStore.reset();
    m_keyStore.reset();
}

void ZorSecureStorageStrategy2::setMachineStore(std::unique_ptr<ZorMachineDpapiStorage> store)
{
    m_machineStore = std::move(store);
}

bool ZorSecureStorageStrategy2::isReady() const
{
    return m_machineStore ? m_machineStore->isReady() : m_ready;
}

SecureStorageError ZorSecureStorageStrategy2::lastError() const
{
    return m_machineStore ? SecureStorageError(m_machineStore->lastError()) : m_errorCode;
}

QString ZorSecureStorageStrategy2::read(const QString &key) const
{
    if (m_machineStore)
        return m_machineStore->read(key);
    return m_ready ? m_settings.value(key) : QString();
}

bool ZorSecureStorageStrategy2::contains(const QString &key) const
{
    if (m_machineStore)
        return m_machineStore->contains(key);
    return m_ready && m_settings.contains(key);
}

void ZorSecureStorageStrategy2::write(const QString &key, const QString &value)
{
    writeValues({{key, value}}, false);
}

SecureStorageError ZorSecureStorageStrategy2::mapSystemStoreError(int code) const
{
    switch (code) {
    case SecureKeyStoreError::AccessDenied: return KeyStoreAccessDenied;
    case SecureKeyStoreError::Unavailable: return KeyStoreUnavailable;
    case SecureKeyStoreError::WriteFailed:
    case SecureKeyStoreError::RemoveFailed: return KeyStoreWriteFailure;
    default: return KeyStoreFailure;
    }
}

bool ZorSecureStorageStrategy2::storedDataExists() const
{
    return QFileInfo::exists(m_sealedPath) || QFileInfo::exists(m_legacyBinPath) || QFileInfo::exists(m_basePath);
}

bool ZorSecureStorageStrategy2::initializeMasterKey(bool &lost)
{
    lost = false;
    m_keyUnreachable = false;
    SecureKeyReadResult r = m_keyStore->read(m_keyName);
    if (r.error == SecureKeyStoreError::Ok && r.key.size() == 32) {
        m_masterKey = r.key;
        zorWipe(r.key);
        return true;
    }
    if (r.error == SecureKeyStoreError::Ok) {
        zorWipe(r.key);
        lost = QFileInfo::exists(m_sealedPath);
        qWarning("[ZorSecureStorageStrategy2::initializeMasterKey] Stored master key has an invalid size");
    } else if (r.error == SecureKeyStoreError::NotFound) {
        lost = QFileInfo::exists(m_sealedPath);
    } else if (isUnreachable(r.error) && (m_replacing || !storedDataExists())) {
        // Nothing stored that needs the old key (or a new sign-in replaces
        // it): a new key goes wherever the store can put it.
    } else {
        m_errorCode = mapSystemStoreError(r.error);
        m_keyUnreachable = isUnreachable(r.error);
        qWarning().noquote() << "[ZorSecureStorageStrategy2::initializeMasterKey] Cannot read master key from system storage:"
                             << r.error;
        return false;
    }
    if (lost && m_preserveOnFailure) {
        m_errorCode = MasterKeyLost;
        return false;
    }
    return generateAndStoreMasterKey();
}

bool ZorSecureStorageStrategy2::generateAndStoreMasterKey()
{
    QByteArray generated;
    if (!ZorGenerateSecureRandom(32, generated)) {
        m_errorCode = KeyGenerationFailed;
        qWarning("[ZorSecureStorageStrategy2::generateAndStoreMasterKey] Cannot generate master key");
        return false;
    }
    const int code = m_keyStore->write(m_keyName, generated);
    zorWipe(generated);
    if (code != SecureKeyStoreError::Ok) {
        m_errorCode = mapSystemStoreError(code);
        qWarning().noquote() << "[ZorSecureStorageStrategy2::generateAndStoreMasterKey] Cannot store master key:" << code;
        return false;
    }
    SecureKeyReadResult r = m_keyStore->read(m_keyName);
    if (r.error == SecureKeyStoreError::Ok && r.key.size() == 32) {
        m_masterKey = r.key;
        zorWipe(r.key);
        return true;
    }
    zorWipe(r.key);
    m_errorCode = mapSystemStoreError(r.error);
    qWarning("[ZorSecureStorageStrategy2::generateAndStoreMasterKey] Cannot verify stored master key");
    return false;
}

void ZorSecureStorageStrategy2::initialize()
{
    if (!m_keyStore) {
        qWarning("[ZorSecureStorageStrategy2::initialize] System secure key store is unavailable");
        m_errorCode = KeyStoreUnavailable;
        if (!m_preserveOnFailure) {
            enterEmptyState(KeyStoreUnavailable);
            discardPersistedSettings();
        }
        return;
    }
    bool lost = false;
    if (!initializeMasterKey(lost)) {
        if (m_preserveOnFailure)
            return;
        if (m_keyUnreachable) {
            // The key store cannot be reached now; the login stays on disk
            // untouched and is tried again at the next start.
            m_heldBack = true;
            qWarning().noquote() << "[ZorSecureStorageStrategy2::initialize] Login data is unavailable this run; keeping it"
                                 << "lastError=" << int(m_errorCode);
            return;
        }
        enterEmptyState(m_errorCode);
        discardPersistedSettings();
        return;
    }
    if (lost) {
        qWarning("[ZorSecureStorageStrategy2::initialize] Master key was lost; resetting login data");
        replaceUnusableSealedFile(MasterKeyLost);
        return;
    }
    if (QFileInfo::exists(m_sealedPath)) {
        QMap<QString, QString> loaded;
        switch (loadSettingsFromPath(m_sealedPath, loaded)) {
        case Loaded:
            m_settings = loaded;
            m_ready = true;
            m_errorCode = cleanupLegacyFiles() ? NoError : CleanupFailed;
            return;
        case CannotRead:
            qWarning().noquote() << "[ZorSecureStorageStrategy2::initialize] Cannot read secure storage file:"
                                 << SafePathForLog(m_sealedPath);
            if (m_preserveOnFailure)
                m_errorCode = StorageReadFailed;
            else
                replaceUnusableSealedFile(StorageReadFailed);
            return;
        default:
            if (m_preserveOnFailure) {
                qWarning("[ZorSecureStorageStrategy2::initialize] Cannot decrypt storage; preserving login data");
                m_errorCode = StorageCorrupted;
            } else {
                qWarning("[ZorSecureStorageStrategy2::initialize] Secure storage file is corrupted; resetting login data");
                replaceUnusableSealedFile(StorageCorrupted);
            }
            return;
        }
    }
    if (QFileInfo::exists(m_legacyBinPath) || QFileInfo::exists(m_basePath)) {
        if (migrateLegacyStorage())
            return;
        qWarning("[ZorSecureStorageStrategy2::initialize] Legacy storage migration failed");
        if (!m_preserveOnFailure) {
            if (m_errorCode == StorageCorrupted)
                qWarning("[ZorSecureStorageStrategy2::initialize] Legacy storage is corrupted; resetting login data");
            // Only an older file that cannot be used goes with the reset; one
            // that could not be carried over (a full disk) keeps its login.
            const bool olderUnusable = m_errorCode == StorageCorrupted || m_errorCode == StorageReadFailed;
            if (resetSealedFile({}, m_errorCode) && olderUnusable)
                cleanupLegacyFiles();
        }
        return;
    }
    m_errorCode = NoError;
    if (QFileInfo::exists(m_migratingPath) && !QFile::remove(m_migratingPath)) {
        qWarning().noquote() << "[ZorSecureStorageStrategy2::initialize] Cannot remove stale migration file:"
                             << SafePathForLog(m_migratingPath);
        m_errorCode = CleanupFailed;
    }
    m_settings.clear();
    m_ready = true;
}

void ZorSecureStorageStrategy2::enterEmptyState(SecureStorageError error)
{
    m_settings.clear();
    m_ready = true;
    m_heldBack = false;
    m_errorCode = error;
}

bool ZorSecureStorageStrategy2::resetSealedFile(const QMap<QString, QString> &settings, SecureStorageError error)
{
    enterEmptyState(error);
    m_settings = settings;
    if (saveSettingsToPath(settings, m_sealedPath)) {
        m_errorCode = error;
        return true;
    }
    // Whatever stands in the way (a folder, a link, a full disk) stays, and
    // so do the key and the other files: nothing was replaced, so nothing
    // may be lost.
    m_errorCode = StorageWriteFailed;
    qWarning("[ZorSecureStorageStrategy2::resetSealedFile] Cannot write the new secure storage file");
    return false;
}

void ZorSecureStorageStrategy2::replaceUnusableSealedFile(SecureStorageError error)
{
    // An older login file needs no master key: its login goes into the new
    // sealed file, and the file itself stays until a later start has read
    // that back.
    QMap<QString, QString> older;
    const bool olderExists = QFileInfo::exists(m_legacyBinPath) || QFileInfo::exists(m_basePath);
    if (olderExists && loadLegacySettings(older) != Loaded)
        older.clear();
    if (resetSealedFile(older, error) && !older.isEmpty())
        qInfo("[ZorSecureStorageStrategy2::initialize] Login data carried over from the older login file");
}

bool ZorSecureStorageStrategy2::removeFiles(const QStringList &paths, const char *prefix) const
{
    bool ok = true;
    for (const QString &path : paths) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            qWarning().noquote() << prefix << "Cannot remove storage file:" << SafePathForLog(path);
            ok = false;
        }
    }
    return ok;
}

bool ZorSecureStorageStrategy2::discardPersistedSettings() const
{
    // Only what was sealed with the missing key; older files need none and
    // are carried over by a start that has a key store.
    return removeFiles({m_sealedPath, m_migratingPath}, "[ZorSecureStorageStrategy2::discardPersistedSettings]");
}

bool ZorSecureStorageStrategy2::cleanupLegacyFiles() const
{
    return removeFiles({m_legacyBinPath, m_basePath, m_migratingPath}, "[ZorSecureStorageStrategy2::cleanupLegacyFiles]");
}

bool ZorSecureStorageStrategy2::ensureMasterKeyForWrite()
{
    if (m_masterKey.size() == 32)
        return true;
    if (!m_keyStore) {
        m_errorCode = KeyStoreUnavailable;
        qWarning("[ZorSecureStorageStrategy2::ensureMasterKeyForWrite] System secure key store is unavailable");
        return false;
    }
    bool lost = false;
    const bool ok = initializeMasterKey(lost);
    if (ok && lost)
        qWarning("[ZorSecureStorageStrategy2::ensureMasterKeyForWrite] Master key was lost; replacing old login data");
    return ok;
}

bool ZorSecureStorageStrategy2::invalidateMasterKey()
{
    zorWipe(m_masterKey);
    if (!m_keyStore)
        return false;
    const int code = m_keyStore->remove(m_keyName);
    if (code == SecureKeyStoreError::Ok)
        return true;
    qWarning().noquote() << "[ZorSecureStorageStrategy2::invalidateMasterKey] Cannot remove master key:" << code;
    return false;
}

bool ZorSecureStorageStrategy2::persistCurrentSettings()
{
    // A failed commit keeps the sealed file and its key as they were: they
    // still hold the last data that was saved.
    if (!ensureMasterKeyForWrite())
        return false;
    if (!saveSettingsToPath(m_settings, m_sealedPath)) {
        m_errorCode = StorageWriteFailed;
        return false;
    }
    m_replacing = false;
    m_errorCode = cleanupLegacyFiles() ? NoError : CleanupFailed;
    return true;
}

bool ZorSecureStorageStrategy2::recoverForChange(bool allowWhenUnavailable, const char *operation)
{
    if (m_ready)
        return true;
    if (m_preserveOnFailure || (m_heldBack && !allowWhenUnavailable)) {
        qWarning().noquote() << QStringLiteral("[ZorSecureStorageStrategy2::%1] Storage is unavailable").arg(QLatin1String(operation));
        return false;
    }
    qWarning().noquote() << QStringLiteral("[ZorSecureStorageStrategy2::%1] Recovering unavailable storage as empty")
                                .arg(QLatin1String(operation[0] == 'w' ? "write" : operation));
    // A new login replaces data whose key cannot be reached this run.
    m_replacing = m_heldBack;
    m_heldBack = false;
    m_settings.clear();
    m_ready = true;
    return true;
}

bool ZorSecureStorageStrategy2::writeValues(const QMap<QString, QString> &values, bool allowWhenUnavailable)
{
    if (m_machineStore)
        return m_machineStore->writeValues(values, allowWhenUnavailable);
    if (!recoverForChange(allowWhenUnavailable, "writeValues"))
        return false;
    QMap<QString, QString> candidate = m_settings;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key().isEmpty() || it.key().size() > kMaxKeyLength || it.value().size() > kMaxValueLength) {
            m_errorCode = StorageWriteFailed;
            qWarning("[ZorSecureStorageStrategy2::writeValues] Invalid settings entry");
            return false;
        }
        candidate.insert(it.key(), it.value());
    }
    if (candidate.size() > kMaxEntries) {
        m_errorCode = StorageWriteFailed;
        return false;
    }
    const QMap<QString, QString> previous = m_settings;
    m_settings = candidate;
    if (persistCurrentSettings())
        return true;
    if (m_preserveOnFailure)
        m_settings = previous;
    qWarning("[ZorSecureStorageStrategy2::writeValues] Data was not persisted");
    return false;
}

void ZorSecureStorageStrategy2::remove(const QString &key)
{
    if (m_machineStore) {
        m_machineStore->remove(key);
        return;
    }
    if (!recoverForChange(false, "remove"))
        return;
    const QMap<QString, QString> previous = m_settings;
    m_settings.remove(key);
    if (persistCurrentSettings())
        return;
    if (m_preserveOnFailure) {
        m_settings = previous;
        qWarning("[ZorSecureStorageStrategy2::remove] Removal was not persisted");
    } else {
        qWarning("[ZorSecureStorageStrategy2::remove] Removal is effective in memory but was not persisted");
    }
}

bool ZorSecureStorageStrategy2::saveSettingsToPath(const QMap<QString, QString> &map, const QString &path) const
{
    QByteArray payload;
    if (!serializeSettings(map, payload))
        return false;
    ZorAesGcmEncryptedData sealed;
    const bool encrypted = ZorAesGcmEncrypt(payload, m_masterKey, associatedData(), sealed);
    zorWipe(payload);
    if (!encrypted)
        return false;

    QByteArray image;
    {
        QDataStream out(&image, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_13);
        out << kMagic << kFormatVersion << kCipherAesGcm << qint32(sealed.ciphertext.size());
        out.writeRawData(sealed.nonce.constData(), sealed.nonce.size());
        out.writeRawData(sealed.ciphertext.constData(), sealed.ciphertext.size());
        out.writeRawData(sealed.tag.constData(), sealed.tag.size());
        if (out.status() != QDataStream::Ok || image.size() > kMaxFileSize) {
            qWarning("[ZorSecureStorageStrategy2::saveSettingsToFile] Cannot serialize encrypted storage");
            return false;
        }
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "[ZorSecureStorageStrategy2::saveSettingsToFile] Cannot create storage directory:"
                             << SafePathForLog(folder);
        return false;
    }
    QString errorText;
    switch (ZorLoginFile::write(path, image, &errorText)) {
    case ZorLoginFile::WriteResult::Written:
        return true;
    case ZorLoginFile::WriteResult::NotAFile:
        qWarning().noquote() << "[ZorSecureStorageStrategy2::saveSettingsToFile] Not replacing a link or special file:"
                             << SafePathForLog(path);
        return false;
    case ZorLoginFile::WriteResult::CannotOpen:
        qWarning().noquote() << "[ZorSecureStorageStrategy2::saveSettingsToFile] Cannot open storage file:"
                             << SafePathForLog(path) << SafeTextForLog(errorText);
        return false;
    case ZorLoginFile::WriteResult::CannotWrite:
        qWarning().noquote() << "[ZorSecureStorageStrategy2::saveSettingsToFile] Cannot write storage file:"
                             << SafePathForLog(path) << SafeTextForLog(errorText);
        return false;
    case ZorLoginFile::WriteResult::CannotCommit:
        break;
    }
    qWarning().noquote() << "[ZorSecureStorageStrategy2::saveSettingsToFile] Cannot commit storage file:"
                         << SafePathForLog(path) << SafeTextForLog(errorText);
    return false;
}

int ZorSecureStorageStrategy2::loadSettingsFromPath(const QString &path, QMap<QString, QString> &out) const
{
    QByteArray image;
    switch (ZorLoginFile::read(path, kMaxFileSize, image)) {
    case ZorLoginFile::ReadResult::Read:
        break;
    case ZorLoginFile::ReadResult::TooLarge:
        qWarning("[ZorSecureStorageStrategy2::loadSettingsFromFile] Invalid storage file size");
        return Invalid;
    case ZorLoginFile::ReadResult::NotAFile:
        qWarning().noquote() << "[ZorSecureStorageStrategy2::loadSettingsFromFile] Not a regular file:"
                             << SafePathForLog(path);
        return CannotRead;
    case ZorLoginFile::ReadResult::Missing:
    case ZorLoginFile::ReadResult::Failed:
        qWarning().noquote() << "[ZorSecureStorageStrategy2::loadSettingsFromFile] Cannot open storage file:"
                             << SafePathForLog(path);
        return CannotRead;
    }
    if (image.isEmpty()) {
        qWarning("[ZorSecureStorageStrategy2::loadSettingsFromFile] Invalid storage file size");
        return Invalid;
    }
    QDataStream in(image);
    in.setVersion(QDataStream::Qt_5_13);
    qint32 magic = 0;
    qint16 version = 0;
    qint8 cipher = 0;
    qint32 length = 0;
    in >> magic >> version >> cipher >> length;
    const quint32 n = static_cast<quint32>(length);
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kFormatVersion || cipher != kCipherAesGcm
        || n > kMaxFileSize || image.size() - kHeaderSize != qint64(n) + kNonceSize + kTagSize) {
        qWarning("[ZorSecureStorageStrategy2::loadSettingsFromFile] Invalid storage file format");
        return Invalid;
    }
    ZorAesGcmEncryptedData sealed;
    sealed.nonce = image.mid(kHeaderSize, kNonceSize);
    sealed.ciphertext = image.mid(kHeaderSize + kNonceSize, int(n));
    sealed.tag = image.mid(kHeaderSize + kNonceSize + int(n), kTagSize);
    if (sealed.nonce.size() != kNonceSize || sealed.ciphertext.size() != int(n) || sealed.tag.size() != kTagSize) {
        qWarning("[ZorSecureStorageStrategy2::loadSettingsFromFile] Incomplete storage file");
        return Invalid;
    }
    QByteArray plaintext;
    if (!ZorAesGcmDecrypt(sealed, m_masterKey, associatedData(), plaintext))
        return Invalid;
    QMap<QString, QString> parsed;
    const bool parsedOk = deserializeSettings(plaintext, parsed);
    zorWipe(plaintext);
    if (!parsedOk) {
        qWarning("[ZorSecureStorageStrategy2::loadSettingsFromFile] Invalid decrypted storage payload");
        return Invalid;
    }
    out = parsed;
    return Loaded;
}
