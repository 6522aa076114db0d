// Older login files: the ".bin" store of CBC-encrypted entries and the INI
// file before it, both keyed by the machine identifier. They are read once to
// carry their login over into the sealed file, then removed.

#include "zorsecurestorage.h"

#include "zorcipher.h"
#include "zorlogsanitizer.h"
#include "zorloginfile_p.h"
#include "zorsavefile.h"
#include "zorsecretwipe_p.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryFile>


#include <stdexcept>

namespace {

using ZorLogSanitizer::SafePathForLog;
using ZorLogSanitizer::SafeTextForLog;

constexpr qint64 kMaxLegacyFile = 16777216;
constexpr int kMaxStoredNameBytes = 512;
constexpr quint32 kMaxEncryptedValue = 8388656;
constexpr quint32 kNullLength = 0xFFFFFFFF;

QByteArray legacyKeyFor(const QByteArray &machineId)
{
    return QCryptographicHash::hash(machineId, QCryptographicHash::Sha256);
}

QString legacyStoredName(const QString &key, const QByteArray &legacyKey)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8() + legacyKey, QCryptographicHash::Sha256).toBase64());
}

// The text of one encrypted value, or a null text when it is not one.
QString decryptLegacyValue(const QByteArray &bytes, const QByteArray &legacyKey)
{
    if (legacyKey.size() != 32 || bytes.size() < 32 || bytes.size() % 16 != 0)
        return QString();
    QByteArray plain;
    try {
        plain = AesDecrypt(bytes.left(bytes.size() - 16), legacyKey, bytes.right(16));
    } catch (const std::exception &) {
        return QString();
    }
    // A failed pass (bad padding: a damaged value or another key) is no
    // empty text; it would carry over as one and replace the login.
    if (plain.isNull())
        return QString();
    const int nul = plain.indexOf('\0');
    QString text = QString::fromUtf8(nul < 0 ? plain : plain.left(nul));
    QByteArray again = text.toUtf8();
    const bool exact = again == plain;
    zorWipe(plain);
    zorWipe(again);
    if (!exact)
        return QString();
    return text.isNull() ? QStringLiteral("") : text;
}

// The stored name of each login key.
QMap<QString, QString> storedNames(const QByteArray &legacyKey)
{
    QMap<QString, QString> names;
    for (const QString &key : ZorSecureStorageStrategy2::legacyLoginKeys())
        names.insert(legacyStoredName(key, legacyKey), key);
    return names;
}

// Reads count and entries with the limits of the ".bin" format.
bool readLegacyEntries(const QByteArray &image, QMap<QString, QByteArray> &entries)
{
    QDataStream in(image);
    in.setVersion(QDataStream::Qt_5_13);
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > 64)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        quint32 nameBytes = 0;
        in >> nameBytes;
        if (in.status() != QDataStream::Ok || nameBytes == kNullLength || nameBytes == 0 || nameBytes % 2 != 0
            || nameBytes > kMaxStoredNameBytes)
            return false;
        QByteArray raw(int(nameBytes), Qt::Uninitialized);
        if (in.readRawData(raw.data(), int(nameBytes)) != int(nameBytes))
            return false;
        QString name(int(nameBytes / 2), Qt::Uninitialized);
        for (int u = 0; u < name.size(); ++u)
            name[u] = QChar(ushort((uchar(raw[2 * u]) << 8) | uchar(raw[2 * u + 1])));
        quint32 valueBytes = 0;
        in >> valueBytes;
        const qint64 left = image.size() - in.device()->pos();
        if (in.status() != QDataStream::Ok || valueBytes == kNullLength || valueBytes > kMaxEncryptedValue
            || qint64(valueBytes) > left || entries.contains(name))
            return false;
        QByteArray value(int(valueBytes), Qt::Uninitialized);
        if (in.readRawData(value.data(), int(valueBytes)) != int(valueBytes))
            return false;
        entries.insert(name, value);
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

int ZorSecureStorageStrategy2::loadLegacySettings(QMap<QString, QString> &out) const
{
    return QFileInfo::exists(m_legacyBinPath) ? loadLegacyBin(out) : loadLegacyIni(out);
}

int ZorSecureStorageStrategy2::loadLegacyBin(QMap<QString, QString> &out) const
{
    QByteArray image;
    const ZorLoginFile::ReadResult read = ZorLoginFile::read(m_legacyBinPath, kMaxLegacyFile, image);
    if (read == ZorLoginFile::ReadResult::TooLarge || (read == ZorLoginFile::ReadResult::Read && image.isEmpty())) {
        qWarning("[ZorSecureStorageStrategy2::loadLegacyBin] Invalid legacy file size");
        return Invalid;
    }
    if (read != ZorLoginFile::ReadResult::Read) {
        qWarning().noquote() << "[ZorSecureStorageStrategy2::loadLegacyBin] Cannot read legacy storage:"
                             << SafePathForLog(m_legacyBinPath);
        return CannotRead;
    }
    QMap<QString, QByteArray> entries;
    if (!readLegacyEntries(image, entries))
        return Invalid;
    const QByteArray legacyKey = legacyKeyFor(QSysInfo::machineUniqueId());
    const QMap<QString, QString> names = storedNames(legacyKey);
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!names.contains(it.key())) {
            qWarning("[ZorSecureStorageStrategy2::loadLegacyBin] Legacy storage contains an unknown key");
            return Invalid;
        }
    }
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (!entries.contains(it.key()))
            continue;
        const QString text = decryptLegacyValue(entries.value(it.key()), legacyKey);
        if (text.isNull()) {
            qWarning("[ZorSecureStorageStrategy2::loadLegacyBin] Cannot decrypt legacy storage");
            return Invalid;
        }
        out.insert(it.value(), text);
    }
    return Loaded;
}

int ZorSecureStorageStrategy2::loadLegacyIni(QMap<QString, QString> &out) const
{
    QByteArray image;
    const ZorLoginFile::ReadResult read = ZorLoginFile::read(m_basePath, kMaxLegacyFile, image);
    if (read == ZorLoginFile::ReadResult::Missing || read == ZorLoginFile::ReadResult::TooLarge) {
        qWarning("[ZorSecureStorageStrategy2::loadLegacyIni] Invalid legacy INI file");
        return Invalid;
    }
    // QSettings opens the path itself: it reads a private copy of what was
    // checked to be a regular file.
    QTemporaryFile copy;
    if (read != ZorLoginFile::ReadResult::Read || !copy.open() || copy.write(image) != image.size() || !copy.flush()) {
        qWarning("[ZorSecureStorageStrategy2::loadLegacyIni] Cannot read legacy INI file");
        return CannotRead;
    }
    const QByteArray legacyKey = legacyKeyFor(QSysInfo::machineUniqueId());
    const QMap<QString, QString> names = storedNames(legacyKey);
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("0"));
    // Stored names are Base64 and may hold "/", which QSettings reads as nesting.
    const QStringList keys = ini.allKeys();
    for (const QString &key : keys) {
        if (!names.contains(key)) {
            qWarning("[ZorSecureStorageStrategy2::loadLegacyIni] Legacy storage contains an unknown key");
            return Invalid;
        }
    }
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (!keys.contains(it.key()))
            continue;
        const QByteArray encoded = ini.value(it.key()).toString().toLatin1();
        const QByteArray bytes = QByteArray::fromBase64(encoded);
        const QString text = bytes.toBase64() == encoded ? decryptLegacyValue(bytes, legacyKey) : QString();
        if (text.isNull()) {
            qWarning("[ZorSecureStorageStrategy2::loadLegacyIni] Cannot decrypt legacy INI storage");
            return Invalid;
        }
        out.insert(it.value(), text);
    }
    ini.endGroup();
    if (ini.status() != QSettings::NoError) {
        qWarning("[ZorSecureStorageStrategy2::loadLegacyIni] Cannot read legacy INI file");
        return CannotRead;
    }
    return Loaded;
}

bool ZorSecureStorageStrategy2::migrateLegacyStorage()
{
    QMap<QString, QString> legacy;
    const int loaded = loadLegacySettings(legacy);
    if (loaded != Loaded) {
        m_errorCode = loaded == CannotRead ? StorageReadFailed : StorageCorrupted;
        return false;
    }
    if (!saveSettingsToPath(legacy, m_migratingPath)) {
        m_errorCode = StorageWriteFailed;
        return false;
    }
    QMap<QString, QString> check;
    if (loadSettingsFromPath(m_migratingPath, check) != Loaded || check != legacy) {
        qWarning("[ZorSecureStorageStrategy2::migrateLegacyStorage] Migration verification failed");
        m_errorCode = MigrationFailed;
        return false;
    }
    if (!ZorLoginFile::renameNoReplace(m_migratingPath, m_sealedPath)) {
        qWarning().noquote() << "[ZorSecureStorageStrategy2::migrateLegacyStorage] Cannot commit migrated storage:"
                             << SafePathForLog(m_sealedPath);
        m_errorCode = MigrationFailed;
        return false;
    }
    m_settings = legacy;
    m_ready = true;
    if (cleanupLegacyFiles()) {
        m_errorCode = NoError;
        qInfo("[ZorSecureStorageStrategy2::migrateLegacyStorage] Legacy secure storage migration completed");
    } else {
        m_errorCode = CleanupFailed;
    }
    return true;
}

ZorSecureStorageStrategy::ZorSecureStorageStrategy(const QString &basePath)
    : ZorSecureStorageStrategy(basePath, QSysInfo::machineUniqueId())
{
}

ZorSecureStorageStrategy::ZorSecureStorageStrategy(const QString &basePath, const QByteArray &machineId)
{
    qInfo().noquote() << "Initializing with uuid:" << ZorLogSanitizer::SafeIdForLog(machineId);
    const QFileInfo info(basePath);
    if (info.exists())
        qInfo().noquote() << "storage file path:" << SafePathForLog(basePath) << "storage file last modified:"
                          << info.lastModified().toString(Qt::ISODate);
    else
        qInfo().noquote() << "storage file path:" << SafePathForLog(basePath) << "storage file does not exist.";
    m_legacyKey = legacyKeyFor(machineId);
    m_binPath = basePath + QStringLiteral(".bin");
    if (QFileInfo::exists(m_binPath)) {
        if (!loadFromFile())
            qWarning().noquote() << "Failed to load settings from file:" << SafePathForLog(m_binPath);
        return;
    }
    if (!info.exists())
        return;
    QSettings ini(basePath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("0"));
    for (const QString &key : ini.allKeys())
        m_storedEntries.insert(key, ZorEncryptToBin(ZorDecrypt(ini.value(key).toString(), m_legacyKey), m_legacyKey));
    ini.endGroup();
    if (saveToFile())
        QFile::remove(basePath);
    else
        qWarning().noquote() << "Failed to save settings to new format file:" << SafePathForLog(m_binPath);
}

QString ZorSecureStorageStrategy::encryptKey(const QString &key) const
{
    return legacyStoredName(key, m_legacyKey);
}

void ZorSecureStorageStrategy::write(const QString &key, const QString &value)
{
    m_storedEntries.insert(encryptKey(key), ZorEncryptToBin(value, m_legacyKey));
    if (!saveToFile())
        qWarning().noquote() << "Failed to save settings after writing key:" << SafeTextForLog(key);
}

QString ZorSecureStorageStrategy::read(const QString &key) const
{
    const QString name = encryptKey(key);
    if (!m_storedEntries.contains(name))
        return QString();
    QByteArray plain = ZorDecrypt(m_storedEntries.value(name), m_legacyKey);
    if (plain.isNull())
        return QString();
    const int nul = plain.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? plain : plain.left(nul));
    zorWipe(plain);
    return text;
}

void ZorSecureStorageStrategy::remove(const QString &key)
{
    m_storedEntries.remove(encryptKey(key));
    if (!saveToFile())
        qWarning().noquote() << "Failed to save settings after removing key:" << SafeTextForLog(key);
}

bool ZorSecureStorageStrategy::contains(const QString &key) const
{
    return m_storedEntries.contains(encryptKey(key));
}

bool ZorSecureStorageStrategy::saveToFile() const
{
    const QString folder = QFileInfo(m_binPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "Cannot create directory for file:" << SafePathForLog(m_binPath);
        return false;
    }
    // Written aside and renamed over the old file when whole: a full disk
    // keeps the old logins.
    ZorSaveFile file(m_binPath);
    if (!ZorOpenSaveFile(file)) {
        qWarning().noquote() << "Cannot open file for writing:" << SafePathForLog(m_binPath)
                             << SafeTextForLog(file.errorString());
        return false;
    }
    QDataStream out(&file);
    out << m_storedEntries;
    if (out.status() != QDataStream::Ok)
        file.cancelWriting();
    if (!ZorCommitSaveFile(file)) {
        qWarning().noquote() << "Error writing data to file:" << SafePathForLog(m_binPath);
        return false;
    }
    return true;
}

bool ZorSecureStorageStrategy::loadFromFile()
{
    QFile file(m_binPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot open file for reading:" << SafePathForLog(m_binPath)
                             << SafeTextForLog(file.errorString());
        return false;
    }
    QDataStream in(&file);
    in >> m_storedEntries;
    if (in.status() != QDataStream::Ok) {
        qWarning().noquote() << "Error reading data from file:" << SafePathForLog(m_binPath);
        return false;
    }
    return true;
}
