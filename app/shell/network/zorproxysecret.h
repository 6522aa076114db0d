#pragma once

// Where the proxy password lives: one item of the desktop's Secret Service
// (libsecret). Without a Secret Service it is kept for this run only, never
// written to a file.

#include <QString>

namespace ZorProxySecret {

// The stored password, empty when there is none.
QString load();
// Stores the password (an empty one removes the item); false when only the
// in-memory copy could be kept.
bool store(const QString &password);
// True when the last load or store reached a Secret Service.
bool lastUsedSecretService();

} // namespace ZorProxySecret
