#pragma once

// Where the login storage keeps its 32-byte master key: the desktop's
// Secret Service, or, when there is none, an owner-only key file beside the
// login data. Every operation answers one of the SecureKeyStoreError codes.

#include "zorauth_export.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace SecureKeyStoreError {
enum Code : int {
    Ok = 0,
    NotFound = 1,
    AccessDenied = 2, // locked, refused or cancelled
    Unavailable = 3,  // no Secret Service (or no store at all)
    ReadFailed = 4,
    WriteFailed = 5,
    RemoveFailed = 6,
};
}

struct SecureKeyReadResult {
    int error = SecureKeyStoreError::NotFound;
    QByteArray key; // empty unless error is Ok
};

class ZORAUTH_TESTS_EXPORT ZorSystemSecureKeyStore
{
public:
    virtual ~ZorSystemSecureKeyStore();
    virtual SecureKeyReadResult read(const QString &name) = 0;
    virtual int write(const QString &name, const QByteArray &key) = 0;
    virtual int remove(const QString &name) = 0;

    // The Secret Service store of the desktop session.
    static std::unique_ptr<ZorSystemSecureKeyStore> create();
};

// Wraps primary (may be null) with the key file at fallbackPath. strict: an
// unreadable key file is never removed, and neither it nor an unreachable
// primary is ever reported as NotFound.
ZORAUTH_TESTS_EXPORT std::unique_ptr<ZorSystemSecureKeyStore>
CreateFallbackSecureKeyStore(std::unique_ptr<ZorSystemSecureKeyStore> primary, const QString &fallbackPath, bool strict);
