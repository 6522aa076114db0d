#include "zorsecurekeystore.h"

#include "zorlogsanitizer.h"
#include "zorloginfile_p.h"
#include "zorsecretwipe_p.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

using namespace SecureKeyStoreError;
using ZorLogSanitizer::SafePathForLog;

constexpr qint32 kMagic = 0x5A524B32; // "ZRK2"
constexpr qint16 kVersion = 1;
constexpr qint64 kMaxFileSize = 4096;
// The login storage's master key: a file holding a key of another length is
// damaged, as one that fails its check is, and nothing sealed is reset for it.
constexpr int kKeyBytes = 32;

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

class ZorFallbackSecureKeyStore : public ZorSystemSecureKeyStore
{
public:
    ZorFallbackSecureKeyStore(std::unique_ptr<ZorSystemSecureKeyStore> primary, const QString &fallbackPath, bool strict)
        : m_primary(std::move(primary))
        , m_fallbackPath(fallbackPath)
        , m_strict(strict)
    {
    }

    SecureKeyReadResult read(const QString &name) override;
    int write(const QString &name, const QByteArray &key) override;
    int remove(const QString &name) override;

private:
    SecureKeyReadResult readFallback(const QString &name);
    int writeFallback(const QString &name, const QByteArray &key);
    int removeFallback();
    void promoteFallback(const QString &name, const QByteArray &key);

    std::unique_ptr<ZorSystemSecureKeyStore> m_primary;
    QString m_fallbackPath;
    bool m_strict = false;
};

int ZorFallbackSecureKeyStore::removeFallback()
{
    if (!QFileInfo::exists(m_fallbackPath) || QFile::remove(m_fallbackPath))
        return Ok;
    qWarning().noquote() << "[ZorFallbackSecureKeyStore::removeFallback] Cannot remove fallback key file:"
                         << SafePathForLog(m_fallbackPath);
    return RemoveFailed;
}

SecureKeyReadResult ZorFallbackSecureKeyStore::readFallback(const QString &name)
{
    QByteArray image;
    const ZorLoginFile::ReadResult read = ZorLoginFile::read(m_fallbackPath, kMaxFileSize, image);
    if (read == ZorLoginFile::ReadResult::Missing)
        return {NotFound, {}};
    if (read != ZorLoginFile::ReadResult::Read) {
        qWarning().noquote() << "[ZorFallbackSecureKeyStore::readFallback] Cannot read fallback key file:"
                             << SafePathForLog(m_fallbackPath);
        return {ReadFailed, {}};
    }
    QDataStream in(image);
    in.setVersion(QDataStream::Qt_5_12);
    qint32 magic = 0;
    qint16 version = 0;
    qint8 flag = -1;
    QByteArray nameDigest;
    QByteArray key;
    QByteArray check;
    in >> magic >> version >> flag >> nameDigest >> key >> check;
    const QByteArray nameBytes = name.toUtf8();
    const bool valid = in.status() == QDataStream::Ok && in.atEnd() && magic == kMagic && version == kVersion
        && nameDigest == sha256(nameBytes) && key.size() == kKeyBytes && flag == 0 && check == sha256(nameBytes + key);
    zorWipe(image);
    if (valid)
        return {Ok, key};
    zorWipe(key);
    qWarning("[ZorFallbackSecureKeyStore::readFallback] Fallback key file cannot be read");
    if (m_strict)
        return {ReadFailed, {}};
    return {removeFallback() == Ok ? NotFound : ReadFailed, {}};
}

void ZorFallbackSecureKeyStore::promoteFallback(const QString &name, const QByteArray &key)
{
    const int written = m_primary ? m_primary->write(name, key) : Unavailable;
    if (written != Ok) {
        qWarning().noquote() << "[ZorFallbackSecureKeyStore::promoteFallback] Continuing with fallback key storage"
                             << "primaryError=" << written;
        return;
    }
    SecureKeyReadResult back = m_primary->read(name);
    const bool same = back.error == Ok && back.key == key;
    zorWipe(back.key);
    if (!same) {
        qWarning("[ZorFallbackSecureKeyStore::promoteFallback] Cannot verify promoted master key");
        return;
    }
    if (removeFallback() == Ok)
        qInfo("[ZorFallbackSecureKeyStore::promoteFallback] Master key moved back to system storage");
}

SecureKeyReadResult ZorFallbackSecureKeyStore::read(const QString &name)
{
    SecureKeyReadResult fb = readFallback(name);
    if (fb.error == Ok) {
        promoteFallback(name, fb.key);
        return fb;
    }
    SecureKeyReadResult p = m_primary ? m_primary->read(name) : SecureKeyReadResult{Unavailable, {}};
    // Strict: a key file that is there but cannot be read may hold the key
    // the primary lacks, so the key is not missing; the login sealed with it
    // is kept.
    if (m_primary && p.error == NotFound && m_strict && fb.error != NotFound)
        return fb;
    if (m_primary && (p.error == Ok || p.error == NotFound))
        return p;
    if (fb.error != NotFound)
        return fb;
    qWarning().noquote() << "[ZorFallbackSecureKeyStore::read] Primary key store is unavailable; preparing fallback"
                         << "primaryError=" << p.error;
    if (m_strict)
        return p;
    return {NotFound, {}};
}

int ZorFallbackSecureKeyStore::writeFallback(const QString &name, const QByteArray &key)
{
    qWarning("[ZorFallbackSecureKeyStore::writeFallback] Using file-permission fallback key storage");
    QByteArray image;
    {
        QBuffer buffer(&image);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(QDataStream::Qt_5_12);
        const QByteArray nameBytes = name.toUtf8();
        out << kMagic << kVersion << qint8(0) << sha256(nameBytes) << key << sha256(nameBytes + key);
        if (out.status() != QDataStream::Ok) {
            zorWipe(image);
            return WriteFailed;
        }
    }
    const QString folder = QFileInfo(m_fallbackPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        zorWipe(image);
        qWarning().noquote() << "[ZorFallbackSecureKeyStore::writeFallback] Cannot create fallback key directory:"
                             << SafePathForLog(folder);
        return WriteFailed;
    }
    QString errorText;
    const ZorLoginFile::WriteResult written = ZorLoginFile::write(m_fallbackPath, image, &errorText);
    zorWipe(image);
    if (written != ZorLoginFile::WriteResult::Written) {
        qWarning().noquote() << "[ZorFallbackSecureKeyStore::writeFallback] Cannot commit fallback key file:"
                             << SafePathForLog(m_fallbackPath) << ZorLogSanitizer::SafeTextForLog(errorText);
        return WriteFailed;
    }
    return Ok;
}

int ZorFallbackSecureKeyStore::write(const QString &name, const QByteArray &key)
{
    const int primaryError = m_primary ? m_primary->write(name, key) : Unavailable;
    if (primaryError == Ok)
        return Ok;
    const int fileError = writeFallback(name, key);
    if (fileError != Ok) {
        qWarning().noquote() << "[ZorFallbackSecureKeyStore::write] Primary and fallback key stores failed"
                             << "primaryError=" << primaryError << "fallbackError=" << fileError;
        return fileError;
    }
    qWarning().noquote() << "[ZorFallbackSecureKeyStore::write] Master key persisted in fallback storage"
                         << "primaryError=" << primaryError << "path=" << SafePathForLog(m_fallbackPath);
    return Ok;
}

int ZorFallbackSecureKeyStore::remove(const QString &name)
{
    const bool hadFile = QFileInfo::exists(m_fallbackPath);
    const int fileError = removeFallback();
    const int primaryError = m_primary ? m_primary->remove(name) : Unavailable;
    if (fileError != Ok)
        return RemoveFailed;
    if (primaryError == Ok)
        return Ok;
    if (hadFile) {
        qWarning().noquote() << "[ZorFallbackSecureKeyStore::remove] Removed fallback key while primary store was unavailable"
                             << "primaryError=" << primaryError;
        return Ok;
    }
    return primaryError;
}

} // namespace

ZorSystemSecureKeyStore::~ZorSystemSecureKeyStore() = default;

std::unique_ptr<ZorSystemSecureKeyStore>
CreateFallbackSecureKeyStore(std::unique_ptr<ZorSystemSecureKeyStore> primary, const QString &fallbackPath, bool strict)
{
    return std::make_unique<ZorFallbackSecureKeyStore>(std::move(primary), fallbackPath, strict);
}
