#include "zoraesgcm.h"

#include "zordeviceinfo.h"
#include "zorsecretwipe_p.h"

#include <QDebug>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

bool fail(const char *message)
{
    qWarning("%s", message);
    return false;
}

bool initGcm(EVP_CIPHER_CTX *ctx, const QByteArray &key, const QByteArray &nonce, bool encrypt)
{
    const int enc = encrypt ? 1 : 0;
    return EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, nonce.size(), nullptr) == 1
        && EVP_CipherInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce), enc) == 1;
}

} // namespace

bool ZorGenerateSecureRandom(int count, QByteArray &out)
{
    if (count < 1) {
        qWarning() << "[ZorAesGcm::ZorGenerateSecureRandom] Invalid random byte count:" << count;
        return false;
    }
    out.resize(count);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1) {
        out.clear();
        return fail("[ZorAesGcm::ZorGenerateSecureRandom] RAND_bytes failed");
    }
    return true;
}

bool ZorAesGcmEncrypt(const QByteArray &plaintext, const QByteArray &key, const QByteArray &associatedData,
                      ZorAesGcmEncryptedData &out)
{
    out = ZorAesGcmEncryptedData();
    if (key.size() != kKeySize)
        return fail("[ZorAesGcm::ZorAesGcmEncrypt] Invalid encryption parameters");
    if (!ZorGenerateSecureRandom(kNonceSize, out.nonce))
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return fail("[ZorAesGcm::ZorAesGcmEncrypt] Cannot allocate cipher context");
    if (!initGcm(ctx.get(), key, out.nonce, true))
        return fail("[ZorAesGcm::ZorAesGcmEncrypt] Cannot initialize AES-256-GCM");
    int length = 0;
    if (!associatedData.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(associatedData), associatedData.size()) != 1)
        return fail("[ZorAesGcm::ZorAesGcmEncrypt] Cannot authenticate associated data");
    out.ciphertext.resize(plaintext.size());
    auto *cipher = reinterpret_cast<unsigned char *>(out.ciphertext.data());
    if (!plaintext.isEmpty() && EVP_EncryptUpdate(ctx.get(), cipher, &length, bytes(plaintext), plaintext.size()) != 1)
        return fail("[ZorAesGcm::ZorAesGcmEncrypt] Cannot encrypt data");
    int finalLength = 0;
    unsigned char tail[16];
    // GCM is a stream mode: finalising writes nothing more.
    if (EVP_EncryptFinal_ex(ctx.get(), tail, &finalLength) != 1 || finalLength != 0)
        return fail("[ZorAesGcm::ZorAesGcmEncrypt] Cannot finalize encryption");
    out.tag.resize(kTagSize);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.tag.data()) != 1)
        return fail("[ZorAesGcm::ZorAesGcmEncrypt] Cannot retrieve authentication tag");
    return true;
}

bool ZorAesGcmDecrypt(const ZorAesGcmEncryptedData &data, const QByteArray &key, const QByteArray &associatedData,
                      QByteArray &plaintext)
{
    plaintext.clear();
    if (key.size() != kKeySize || data.nonce.size() != kNonceSize || data.tag.size() != kTagSize)
        return fail("[ZorAesGcm::ZorAesGcmDecrypt] Invalid encrypted data parameters");
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return fail("[ZorAesGcm::ZorAesGcmDecrypt] Cannot allocate cipher context");
    if (!initGcm(ctx.get(), key, data.nonce, false))
        return fail("[ZorAesGcm::ZorAesGcmDecrypt] Cannot initialize AES-256-GCM");
    int length = 0;
    if (!associatedData.isEmpty()
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(associatedData), associatedData.size()) != 1)
        return fail("[ZorAesGcm::ZorAesGcmDecrypt] Cannot authenticate associated data");
    plaintext.resize(data.ciphertext.size());
    auto *plain = reinterpret_cast<unsigned char *>(plaintext.data());
    if (!data.ciphertext.isEmpty()
        && EVP_DecryptUpdate(ctx.get(), plain, &length, bytes(data.ciphertext), data.ciphertext.size()) != 1) {
        zorWipe(plaintext);
        return fail("[ZorAesGcm::ZorAesGcmDecrypt] Cannot decrypt data");
    }
    QByteArray tag = data.tag;
    int finalLength = 0;
    unsigned char tail[16];
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), tail, &finalLength) != 1) {
        zorWipe(plaintext);
        return fail("[ZorAesGcm::ZorAesGcmDecrypt] Authentication failed");
    }
    return true;
}

QString getDevID()
{
    return ZorDeviceInfo::instance()->devID();
}
