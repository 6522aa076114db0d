#pragma once

// The account service for window tests: the local HTTP server answers each
// account path from a table the test fills, and the account library is set
// up against it with both regions' sign-in methods.

#include "zorauth.h"
#include "zorauthtestenv.h"
#include "zormetadataclass.h"
#include "zornetwork.h"
#include "zortesthttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

class ZorAccountService
{
public:
    // Paths below "/auth3", such as "/login/password".
    void answer(const QByteArray &path, const QJsonObject &reply) { m_replies[path] = QJsonDocument(reply).toJson(); }
    void answerRaw(const QByteArray &path, const QByteArray &body) { m_replies[path] = body; }
    // Answers in turn; the last one repeats.
    void answerInTurn(const QByteArray &path, const QList<QByteArray> &bodies) { m_turns[path] = bodies; }
    void hang(const QByteArray &path) { m_hanging.insert(path, true); }
    void reset()
    {
        m_replies.clear();
        m_turns.clear();
        m_hanging.clear();
        m_server.clearRequests();
    }
    QList<ZorTestHttpRequest> requestsTo(const QByteArray &path) const
    {
        QList<ZorTestHttpRequest> found;
        for (const ZorTestHttpRequest &request : m_server.requests()) {
            if (request.path() == "/auth3" + path)
                found.append(request);
        }
        return found;
    }
    ZorTestHttpServer &server() { return m_server; }

    bool start(const QTemporaryDir &dir)
    {
        zorAuthIsolateFromDesktop();
        zorAuthInitLocalStorage(dir);
        if (!m_server.listen())
            return false;
        m_server.setHandler([this](const ZorTestHttpRequest &request) {
            const QByteArray path = request.path().mid(int(qstrlen("/auth3")));
            QList<QByteArray> &turns = m_turns[path];
            const QByteArray body = turns.isEmpty() ? m_replies.value(path, "{}")
                                                    : (turns.size() > 1 ? turns.takeFirst() : turns.first());
            ZorTestHttpResponse response = ZorTestHttpResponse::json(body);
            response.hang = m_hanging.value(path, false);
            return response;
        });
        const QString base = m_server.url();
        ZorNetwork::instance()->registerVariableCallback(
            "API_ENDPOINT", [base](const QString &) { return base; }, ZorNetwork::VariableKind::BaseAddress);
        ZorAuth::AuthConfig cn;
        cn.loginDataDir = dir.path();
        cn.loginMethods = 0x26;
        cn.phoneBindingRequired = true;
        ZorAuth::AuthConfig intl = cn;
        intl.loginMethods = 0x1A;
        intl.phoneBindingRequired = false;
        intl.loginDataName = QStringLiteral("LoginDataG");
        ZorAuth::init(ZorAuth::AuthCallback(), cn, intl);
        ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
        return true;
    }

private:
    ZorTestHttpServer m_server;
    QMap<QByteArray, QByteArray> m_replies;
    QMap<QByteArray, QList<QByteArray>> m_turns;
    QMap<QByteArray, bool> m_hanging;
};

// What the window tests type and the service hands out.
const char kEmail[] = "robin@example.org";
const char kPassword[] = "Secret-Passw0rd";
const char kCode[] = "482913";
const char kSessionId[] = "sess-7f3a91";

// A named child, with a warning when it is missing.
template <class T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

inline QJsonObject bodyOf(const ZorTestHttpRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A sign-in reply's "loginInfo" with hour-long tokens.
inline QJsonObject zorLoginInfo(const QString &userId = QStringLiteral("user-1"))
{
    const auto isoIn = [](qint64 seconds) {
        return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs);
    };
    const QJsonObject token{{"access", "access-token-value"},
                            {"accessExpiresAt", isoIn(3600)},
                            {"refresh", "refresh-token-value"},
                            {"refreshExpiresAt", isoIn(86400)}};
    const QJsonObject user{{"userId", userId},
                           {"nickName", "Robin Example"},
                           {"email", "robinexample@example.org"},
                           {"phone", "13912345678"},
                           {"wechat", "robin_wx"}};
    return {{"token", token}, {"userInfo", user}};
}
