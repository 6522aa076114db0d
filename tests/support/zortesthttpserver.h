#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the tests that talk HTTP: real sockets,
// one request per connection, answers from a handler the test sets.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct ZorTestHttpRequest {
    QByteArray requestLine; // as sent, without the line end
    QByteArray method;
    QByteArray target; // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
};

struct ZorTestHttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Close the connection after this many body bytes (Content-Length
    // still announces the whole body); -1 sends everything.
    qint64 cutAfterBytes = -1;
    // With cutAfterBytes: keep the connection open after the cut, as a
    // server that stalls (the client gives up or is stopped).
    bool stallAfterCut = false;
    // Never answer (for time-outs).
    bool hang = false;
    // Kept back until releaseHeld(), for an answer that comes when the test
    // says (while the user is busy elsewhere).
    bool held = false;

    static ZorTestHttpResponse json(const QByteArray &json, int status = 200)
    {
        ZorTestHttpResponse response;
        response.status = status;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        response.body = json;
        return response;
    }
};

class ZorTestHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ZorTestHttpResponse(const ZorTestHttpRequest &)>;

    explicit ZorTestHttpServer(QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString &path = QString()) const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<ZorTestHttpRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // How many answers are kept back.
    int heldCount() const { return m_held.size(); }
    // Sends every answer kept back.
    void releaseHeld();

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const ZorTestHttpRequest &request);
    static void send(QTcpSocket *socket, const ZorTestHttpResponse &response);

    QTcpServer m_server;
    Handler m_handler;
    QList<ZorTestHttpRequest> m_requests;
    QList<QPair<QPointer<QTcpSocket>, ZorTestHttpResponse>> m_held;
};
