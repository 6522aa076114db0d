#pragma once

// Pieces of request composition and answer reading, kept apart from the
// reply's state machine so they can be checked on their own.

#include "zornetwork_export.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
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

// Loopback, link-local, private (10/8, 172.16/12, 192.168/16, fc00::/7,
// fec0::/10) and unspecified addresses, IPv4 ones mapped into IPv6 alike.
ZORNETWORK_TESTS_EXPORT bool isLocalNetworkAddress(const QHostAddress &address);
// A host that is such an address, or "localhost" or a name under it.
ZORNETWORK_TESTS_EXPORT bool isLocalNetworkHost(const QString &host);
// Why an address a service named may not be fetched, empty when it may (see
// ZorNetwork::GetParams::namedBy); `resolved`: what its host resolves to, none
// to judge its name alone.
ZORNETWORK_TESTS_EXPORT QString namedAddressRefusal(const QUrl &named, const QUrl &service,
                                                    const QList<QHostAddress> &resolved);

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
