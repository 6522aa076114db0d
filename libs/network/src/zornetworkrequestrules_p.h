#pragma once

// Pieces of request composition and answer reading, kept apart from the
// reply's state machine so they can be checked on their own.

#include "zornetwork_export.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace ZorNetworkRules {

// "Zorbel;<version>;<language>;Linux <kernel>;<arch>;<region>;<language>"
ZORNETWORK_TESTS_EXPORT QString buildUserAgent();

// XXH64 over the decoded path, "?" and the query when the URL has one, then
// the body; lower-case hexadecimal without leading zeros.
ZORNETWORK_TESTS_EXPORT QString computeRequestHash(const QUrl &url, const QByteArray &body, quint64 seed);
ZORNETWORK_TESTS_EXPORT quint64 configuredHashSeed();

// A bearer token only goes over HTTPS, or plain HTTP to this machine.
ZORNETWORK_TESTS_EXPORT bool mayCarryCredentials(const QUrl &url);
ZORNETWORK_TESTS_EXPORT bool isSameOrigin(const QUrl &a, const QUrl &b);

// Whether an answer is an object with a non-empty "error" member, and its
// text: a string as it is, a number, true, or a non-empty object or array
// as compact JSON. null, "", false, {} and [] are not errors.
struct JsonError {
    bool present = false;
    QString text;
};
ZORNETWORK_TESTS_EXPORT JsonError readJsonError(const QByteArray &body);

// "0x<address>" in lower-case hexadecimal, "0x0" for null.
QString pointerForLog(const void *object);
inline QString flagForLog(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace ZorNetworkRules
