#pragma once

// Overwrites secret bytes (keys, decrypted login data) before their buffer
// is released, in a way the compiler cannot drop.

#include <QByteArray>

#include <openssl/crypto.h>

inline void zorWipe(QByteArray &data)
{
    if (!data.isEmpty())
        OPENSSL_cleanse(data.data(), static_cast<size_t>(data.size()));
    data.clear();
}
