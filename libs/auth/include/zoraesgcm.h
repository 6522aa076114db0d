#pragma once

// AES-256-GCM sealing and secure random bytes for the login storage. The
// functions never throw: they return false and log the step that failed.

#include "zorauth_export.h"

#include <QByteArray>
#include <QString>

struct ZorAesGcmEncryptedData {
    QByteArray nonce;      // 12 bytes
    QByteArray ciphertext; // as long as the plaintext
    QByteArray tag;        // 16 bytes
};

ZORAUTH_EXPORT bool ZorGenerateSecureRandom(int count, QByteArray &out);
ZORAUTH_EXPORT bool ZorAesGcmEncrypt(const QByteArray &plaintext, const QByteArray &key,
                                     const QByteArray &associatedData, ZorAesGcmEncryptedData &out);
// False when a size is wrong or the tag does not match; plaintext is then empty.
ZORAUTH_EXPORT bool ZorAesGcmDecrypt(const ZorAesGcmEncryptedData &data, const QByteArray &key,
                                     const QByteArray &associatedData, QByteArray &plaintext);

// The device identifier that the local encryption key is derived from.
ZORAUTH_EXPORT QString getDevID();
