#include "zorsecurestorage.h"

#include "zorlogsanitizer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

ZorMachineDpapiStorage::ZorMachineDpapiStorage(const QString &basePath,
                                               std::unique_ptr<ZorSystemSecureKeyStore> keyStore,
                                               const QString &keyName)
    : m_basePath(basePath)
    , m_machineBinPath(basePath + QStringLiteral(".bin3"))
    , m_keyName(keyName)
    , m_keyStore(std::move(keyStore))
{
}

ZorMachineDpapiStorage::~ZorMachineDpapiStorage() = default;

void ZorMachineDpapiStorage::initialize()
{
    m_errorCode = KeyStoreUnavailable;
}

QString ZorMachineDpapiStorage::read(const QString &key) const
{
    return m_ready ? m_settings.value(key) : QString();
}

bool ZorMachineDpapiStorage::contains(const QString &key) const
{
    return m_ready && m_settings.contains(key);
}

bool ZorMachineDpapiStorage::writeValues(const QMap<QString, QString> &values, bool allowWhenUnavailable)
{
    if (!m_ready && !allowWhenUnavailable) {
        qWarning("[ZorMachineDpapiStorage::writeValues] Login data is unavailable");
        return false;
    }
    // There is nowhere to keep the values on this platform.
    Q_UNUSED(values)
    m_errorCode = StorageWriteFailed;
    return false;
}

void ZorMachineDpapiStorage::remove(const QString &)
{
    if (!m_ready) {
        qWarning("[ZorMachineDpapiStorage::remove] Login data is unavailable");
        return;
    }
    m_errorCode = StorageWriteFailed;
}

bool ZorMachineDpapiStorage::migrateLegacy()
{
    const QString sealedPath = m_basePath + QStringLiteral(".bin2");
    if (QFileInfo::exists(sealedPath)) {
        if (!m_keyStore)
            m_keyStore = ZorSecureStorageStrategy2::createDefaultKeyStore(m_basePath);
        ZorSecureStorageStrategy2 sealed(m_basePath, std::move(m_keyStore), m_keyName, true, false);
        if (sealed.isReady()) {
            m_errorCode = StorageWriteFailed;
        } else {
            m_errorCode = sealed.lastError();
            qWarning().noquote() << "[ZorMachineDpapiStorage::migrateLegacy] Legacy storage is unavailable:" << m_errorCode;
        }
        return false;
    }
    const ZorSecureStorageStrategy2 reader(m_basePath, nullptr, m_keyName, true, true);
    QMap<QString, QString> legacy;
    const int loaded = reader.loadLegacySettings(legacy);
    if (loaded == ZorSecureStorageStrategy2::Loaded) {
        m_errorCode = StorageWriteFailed;
    } else {
        m_errorCode = loaded == ZorSecureStorageStrategy2::CannotRead ? StorageReadFailed : StorageCorrupted;
        qWarning().noquote() << "[ZorMachineDpapiStorage::migrateLegacy] Cannot read legacy login data:" << m_errorCode;
    }
    return false;
}

void ZorMachineDpapiStorage::cleanupLegacy() const
{
    for (const QString &suffix : {QStringLiteral(".bin2"), QStringLiteral(".bin"), QString(), QStringLiteral(".bin2.migrating")}) {
        const QString path = m_basePath + suffix;
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qWarning().noquote() << "[ZorMachineDpapiStorage::cleanupLegacy] Cannot remove legacy login data:"
                                 << ZorLogSanitizer::SafePathForLog(path);
    }
}
