#pragma once

// Bearer tokens for requests: the stored access token while it has more than
// 600 s left, otherwise one refresh at a time for all waiting requests.

#include "zorauth_export.h"
#include "zornetworkinterfacefetchjwt.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace ZorAuth {

class ZORAUTH_EXPORT FetchJWT : public ZorNetworkInterfaceFetchJWT
{
    Q_OBJECT
public:
    using ZorNetworkInterfaceFetchJWT::ZorNetworkInterfaceFetchJWT;
    static FetchJWT *create(QObject *parent);
    void fetchJWT() override;
};

class ZORAUTH_EXPORT AccessTokenManage : public QObject
{
    Q_OBJECT
public:
    static AccessTokenManage *instance();

    static constexpr qint64 kRefreshMarginSeconds = 600;

    void addToGetAccessTokenQueue(FetchJWT *requester);
    void startFetchAccessToken();
    QList<QPointer<FetchJWT>> takeGetAccessTokenQueue();
    void broadcastAccessToken(const QString &token);
    void broadcastGetAccessTokenFailed(const QString &error);
    bool isFetching() const { return m_fetching; }

private:
    void onFetchJWTDestroyed(QObject *object);
    void onRefreshReply(const QByteArray &data, quint64 generation);
    void onRefreshError(const QString &error, quint64 generation);
    // Whether the session that asked for the refresh still stands.
    bool sessionChanged(quint64 generation);

    QSet<FetchJWT *> m_queue;
    bool m_fetching = false;
};

} // namespace ZorAuth
