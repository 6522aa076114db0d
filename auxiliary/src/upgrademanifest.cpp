#include "upgrademanifest.h"

#include "upgradearchive.h"
#include "zorupdatepublickey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QSet>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <climits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Manifests are small; anything larger is not one of ours.
constexpr qint64 kMaxManifestBytes = 16 * 1024 * 1024;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr loadPublicKey(const QByteArray &pem)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), &BIO_free);
    if (!bio)
        return KeyPtr(nullptr, &EVP_PKEY_free);
    return KeyPtr(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

// The manifest and its signature come out of an archive before anything
// vouches for them: never through a link, only a regular file, and never
// more than the cap (a FIFO or device reports no honest size).
QByteArray readSmallFile(const QString &path, bool *ok)
{
    *ok = false;
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.resize(int(kMaxManifestBytes + 1));
        qint64 total = 0;
        for (;;) {
            const ssize_t got = read(fd, bytes.data() + total, size_t(bytes.size() - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                *ok = got == 0;
                break;
            }
            total += got;
            if (total > kMaxManifestBytes)
                break;
        }
        bytes.truncate(int(total));
    }
    close(fd);
    if (!*ok)
        return {};
    return bytes;
}

QString sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool isManifestFile(const QString &relativePath)
{
    return relativePath == QLatin1String(ZorUpgradeManifest::ManifestPath)
        || relativePath == QLatin1String(ZorUpgradeManifest::SignaturePath);
}

bool parse(const QByteArray &raw, ZorUpgradeManifest::Manifest *manifest)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(raw, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    manifest->raw = raw;
    manifest->identifier = object.value(QLatin1String("identifier")).toString();
    manifest->executable = object.value(QLatin1String("executable")).toString();
    manifest->version = object.value(QLatin1String("version")).toString();
    manifest->signer = object.value(QLatin1String("signer")).toString();
    manifest->files = object.value(QLatin1String("files")).toObject();
    return true;
}

bool verifySigned(const QByteArray &signature, const ZorUpgradeManifest::Manifest &manifest,
                  const QByteArray &publicKeyPem, QString *error);

} // namespace

namespace ZorUpgradeManifest {

bool read(const QString &folder, Manifest *manifest)
{
    bool ok = false;
    const QByteArray raw = readSmallFile(folder + QLatin1Char('/') + QLatin1String(ManifestPath), &ok);
    return ok && parse(raw, manifest);
}

QByteArray configuredPublicKey()
{
    const QByteArray fromEnvironment = qgetenv("ZORBEL_UPDATE_PUBLIC_KEY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QByteArray(kZorUpdatePublicKeyPem);
}

QString fingerprint(const QByteArray &publicKeyPem)
{
    const KeyPtr key = loadPublicKey(publicKeyPem);
    if (!key)
        return {};
    unsigned char *der = nullptr;
    const int length = i2d_PUBKEY(key.get(), &der);
    if (length <= 0)
        return {};
    const QByteArray bytes(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool verifySignature(const QString &folder, const Manifest &manifest,
                     const QByteArray &publicKeyPem, QString *error)
{
    bool ok = false;
    const QByteArray signature = readSmallFile(folder + QLatin1Char('/') + QLatin1String(SignaturePath), &ok);
    return verifySigned(ok ? signature : QByteArray(), manifest, publicKeyPem, error);
}

bool verifyArchiveSignature(const std::string &archivePath, const std::string &top, const QByteArray &publicKeyPem,
                            QString *error)
{
    std::string raw;
    std::string signature;
    std::string readError;
    if (!ZorUpgradeArchive::readFile(archivePath, top + "/" + ManifestPath, kMaxManifestBytes, &raw, &readError)
        || !ZorUpgradeArchive::readFile(archivePath, top + "/" + SignaturePath, kMaxManifestBytes, &signature,
                                        &readError)) {
        *error = QString::fromStdString(readError);
        return false;
    }
    Manifest manifest;
    if (!parse(QByteArray::fromStdString(raw), &manifest)) {
        *error = QStringLiteral("the archive's manifest is damaged");
        return false;
    }
    return verifySigned(QByteArray::fromStdString(signature), manifest, publicKeyPem, error);
}

bool verifyContents(const QString &folder, const Manifest &manifest, QString *error)
{
    const QDir root(folder);
    QSet<QString> seen;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        struct stat info;
        if (lstat(QFile::encodeName(path).constData(), &info) != 0) {
            *error = QStringLiteral("cannot read ") + relative;
            return false;
        }
        if (S_ISDIR(info.st_mode) || isManifestFile(relative))
            continue;
        const QJsonValue listed = manifest.files.value(relative);
        if (!listed.isObject()) {
            *error = QStringLiteral("not listed: ") + relative;
            return false;
        }
        const QJsonObject entry = listed.toObject();
        if (S_ISLNK(info.st_mode)) {
            if (!entry.contains(QLatin1String("link"))) {
                *error = QStringLiteral("link not listed as a link: ") + relative;
                return false;
            }
            QByteArray target(PATH_MAX, '\0');
            const ssize_t length = readlink(QFile::encodeName(path).constData(), target.data(), target.size());
            if (length < 0 || QString::fromUtf8(target.left(int(length))) != entry.value(QLatin1String("link")).toString()) {
                *error = QStringLiteral("link target differs: ") + relative;
                return false;
            }
        } else if (S_ISREG(info.st_mode)) {
            const bool executable = (info.st_mode & 0111) != 0;
            if (entry.value(QLatin1String("sha256")).toString() != sha256OfFile(path)
                || entry.value(QLatin1String("executable")).toBool() != executable) {
                *error = QStringLiteral("file differs: ") + relative;
                return false;
            }
        } else {
            *error = QStringLiteral("not a file, folder or link: ") + relative;
            return false;
        }
        seen.insert(relative);
    }
    for (auto it = manifest.files.constBegin(); it != manifest.files.constEnd(); ++it) {
        if (!seen.contains(it.key())) {
            *error = QStringLiteral("missing: ") + it.key();
            return false;
        }
    }
    return true;
}

} // namespace ZorUpgradeManifest

namespace {

bool verifySigned(const QByteArray &signature, const ZorUpgradeManifest::Manifest &manifest,
                  const QByteArray &publicKeyPem, QString *error)
{
    const KeyPtr key = loadPublicKey(publicKeyPem);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        *error = QStringLiteral("the update public key is not an Ed25519 key");
        return false;
    }
    if (signature.isEmpty()) {
        *error = QStringLiteral("no signature");
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(manifest.raw.constData()),
                            size_t(manifest.raw.size()))
               != 1) {
        *error = QStringLiteral("the signature does not match the manifest");
        return false;
    }
    if (manifest.signer != ZorUpgradeManifest::fingerprint(publicKeyPem)) {
        *error = QStringLiteral("the manifest names another signer");
        return false;
    }
    return true;
}

} // namespace
