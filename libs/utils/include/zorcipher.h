#pragma once

// AES-256-CBC helpers and the device-bound local encryption of short texts.
// ZorEncrypt appends a fresh random IV to every ciphertext; the CBC family
// has no integrity check, so a wrong key may decrypt to meaningless bytes.
// Local encryption derives its key from the device identifier, which on
// Linux is a UUID kept in "LocalStorage.data": it only keeps values from
// being read at a glance, it does not protect them from this user.

#include "zorutils_export.h"

#include <QByteArray>
#include <QString>

// One AES-256-CBC pass with PKCS#7 padding. A key other than 32 bytes or an
// IV other than 16 bytes throws std::runtime_error; a failed pass (bad
// padding, wrong key) gives a null array, an empty plaintext an empty one
// that is not null.
ZORUTILS_EXPORT QByteArray AesEncrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv);
ZORUTILS_EXPORT QByteArray AesDecrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv);

// length random bytes from the system's cryptographic generator; length must
// be a multiple of 4 (std::invalid_argument otherwise).
ZORUTILS_EXPORT QByteArray GenerateRandomByteArray(int length);

// Ciphertext followed by its 16-byte IV; the text forms are Base64.
ZORUTILS_EXPORT QByteArray ZorEncrypt(const QByteArray &data, const QByteArray &key);
ZORUTILS_EXPORT QString ZorEncrypt(const QString &text, const QByteArray &key);
ZORUTILS_EXPORT QByteArray ZorEncryptToBin(const QString &text, const QByteArray &key);
// Input shorter than an IV plus one block, or that fails to decrypt, gives an
// empty result; the text form stops at the first NUL.
ZORUTILS_EXPORT QByteArray ZorDecrypt(const QByteArray &data, const QByteArray &key);
ZORUTILS_EXPORT QString ZorDecrypt(const QString &text, const QByteArray &key);

// ZorEncrypt/ZorDecrypt under the key derived from the device identifier.
// An empty text stays empty.
ZORUTILS_EXPORT QByteArray LocalEncrypt(const QByteArray &data);
ZORUTILS_EXPORT QByteArray LocalDecrypt(const QByteArray &data);
ZORUTILS_EXPORT QString LocalEncrypt(const QString &text);
ZORUTILS_EXPORT QString LocalDecrypt(const QString &text);
