#pragma once

// How every account window talks to the account service: a named endpoint,
// an indented JSON body, the reply owned by the sending widget and read as a
// JSON object, and the password only as its digest.

#include "zorauth_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QObject;

namespace ZorAuth {

using ReplyBodyHandler = std::function<void(const QByteArray &body)>;
using ReplyErrorHandler = std::function<void(const QString &text)>;

// POST of the body to the named endpoint (60 s, the reply's "error" member
// counts as a failure). The reply belongs to sender and both handlers run with
// sender as context. False, and neither handler runs, when the name is not
// registered: the caller then ends its waiting state itself.
ZORAUTH_TESTS_EXPORT bool postAccountRequest(const QString &endpoint, const QJsonObject &body, QObject *sender,
                                             ReplyBodyHandler onFinished, ReplyErrorHandler onError);
// The one GET (30 s), otherwise as postAccountRequest.
ZORAUTH_TESTS_EXPORT bool getAccountRequest(const QString &endpoint, QObject *sender, ReplyBodyHandler onFinished,
                                            ReplyErrorHandler onError);

// A reply body as an object; anything that is not a JSON object reads empty.
ZORAUTH_TESTS_EXPORT QJsonObject replyObject(const QByteArray &body);
// Lowercase hexadecimal SHA-1 of the UTF-8 bytes: what the service gets
// instead of the typed password.
ZORAUTH_TESTS_EXPORT QString passwordDigest(const QString &password);

} // namespace ZorAuth
