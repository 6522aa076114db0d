#include "zorcipher.h"

#include "zordeviceinfo.h"
#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

// libcrypto is loaded with the first value sealed or opened
// (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(crypto);

namespace {

// Sealed values are read and written often: the user hears of a missing
// libcrypto once, and each use fails as a damaged value does.
bool cryptoLoaded()
{
    return ZorMissingLibrary::ensureOnce({&ZOR_LAZY_LIBRARY(crypto)},
                                         QCoreApplication::translate("ZorCipher", "Keeping the account's data sealed"),
                                         QStringLiteral("OpenSSL"));
}

// Clears what a pass left; a pass that found no library left nothing.
void cleanse(QByteArray &plain)
{
    if (!plain.isEmpty())
        OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
}

constexpr int kIvSize = 16;
constexpr int kBlockSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray aesCbcPass(const QByteArray &data, const QByteArray &key, const QByteArray &iv, bool encrypt)
{
    if (!cryptoLoaded())
        return QByteArray();
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const int enc = encrypt ? 1 : 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, nullptr, nullptr, enc) != 1
        || key.size() != EVP_CIPHER_CTX_key_length(ctx.get()) || iv.size() != EVP_CIPHER_CTX_iv_length(ctx.get()))
        throw std::runtime_error("wrong AES cipher parameters");

    QByteArray buffer(data.size() + 32, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(buffer.data());
    int updated = 0;
    int finished = 0;
    const bool ok =
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                          reinterpret_cast<const unsigned char *>(iv.constData()), enc) == 1
        && EVP_CipherUpdate(ctx.get(), out, &updated, reinterpret_cast<const unsigned char *>(data.constData()),
                            data.size()) == 1
        && EVP_CipherFinal_ex(ctx.get(), out + updated, &finished) == 1;
    if (!ok) {
        // A failed decryption may have left plaintext blocks behind.
        OPENSSL_cleanse(buffer.data(), static_cast<size_t>(buffer.size()));
        return QByteArray();
    }
    buffer.truncate(updated + finished);
    return buffer; // never null: a null array stands for a failed pass
}

QString utf8UpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// Computed once per process; a function-local static is safe from any thread.
const QByteArray &localKey()
{
    static const QByteArray key =
        QCryptographicHash::hash(ZorDeviceInfo::instance()->devID().toUtf8(), QCryptographicHash::Sha256);
    return key;
}

} // namespace

QByteArray AesEncrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv)
{
    return aesCbcPass(data, key, iv, true);
}

QByteArray AesDecrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv)
{
    return aesCbcPass(data, key, iv, false);
}

QByteArray GenerateRandomByteArray(int length)
{
    if (length < 0 || length % 4 != 0)
        throw std::invalid_argument("Length must be a multiple of 4");
    if (length > 0 && !cryptoLoaded())
        throw std::runtime_error("random source failed: no libcrypto");
    QByteArray bytes(length, Qt::Uninitialized);
    // IVs must be unpredictable: the system's CSPRNG, not a seeded generator.
    if (length > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), length) != 1)
        throw std::runtime_error("random source failed");
    return bytes;
}

QByteArray ZorEncrypt(const QByteArray &data, const QByteArray &key)
{
    if (!cryptoLoaded())
        return QByteArray();
    const QByteArray iv = GenerateRandomByteArray(kIvSize);
    return AesEncrypt(data, key, iv) + iv;
}

QString ZorEncrypt(const QString &text, const QByteArray &key)
{
    return QString::fromLatin1(ZorEncrypt(text.toUtf8(), key).toBase64());
}

QByteArray ZorEncryptToBin(const QString &text, const QByteArray &key)
{
    return ZorEncrypt(text.toUtf8(), key);
}

QByteArray ZorDecrypt(const QByteArray &data, const QByteArray &key)
{
    // A damaged stored value must read as empty, never take the program down.
    if (data.size() < kIvSize + kBlockSize)
        return QByteArray();
    return AesDecrypt(data.left(data.size() - kIvSize), key, data.right(kIvSize));
}

QString ZorDecrypt(const QString &text, const QByteArray &key)
{
    QByteArray plain = ZorDecrypt(QByteArray::fromBase64(text.toUtf8()), key);
    const QString result = utf8UpToNul(plain);
    cleanse(plain);
    return result;
}

QByteArray LocalEncrypt(const QByteArray &data)
{
    return ZorEncrypt(data, localKey());
}

QByteArray LocalDecrypt(const QByteArray &data)
{
    return ZorDecrypt(data, localKey());
}

QString LocalEncrypt(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QString::fromLatin1(LocalEncrypt(text.toUtf8()).toBase64());
}

QString LocalDecrypt(const QString &text)
{
    if (text.isEmpty())
        return text;
    QByteArray plain = LocalDecrypt(QByteArray::fromBase64(text.toUtf8()));
    const QString result = utf8UpToNul(plain);
    cleanse(plain);
    return result;
}
