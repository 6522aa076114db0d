#include "zortesthttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {
const char kBufferProperty[] = "zorTestBuffer";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

ZorTestHttpServer::ZorTestHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ZorTestHttpServer::onNewConnection);
    m_handler = [](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json("{}"); };
}

bool ZorTestHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString ZorTestHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

quint16 ZorTestHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void ZorTestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ZorTestHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, buffer);
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    ZorTestHttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    request.requestLine = lines.value(0).trimmed();
    const QList<QByteArray> requestLine = request.requestLine.split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const int length = request.header("content-length").toInt();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty(kBufferProperty, QByteArray());
    m_requests.append(request);
    respond(socket, request);
    emit requestReceived();
}

void ZorTestHttpServer::respond(QTcpSocket *socket, const ZorTestHttpRequest &request)
{
    const ZorTestHttpResponse response = m_handler(request);
    if (response.hang)
        return;
    if (response.held) {
        m_held.append(qMakePair(QPointer<QTcpSocket>(socket), response));
        return;
    }
    send(socket, response);
}

void ZorTestHttpServer::releaseHeld()
{
    const auto held = m_held;
    m_held.clear();
    for (const auto &answer : held)
        if (answer.first)
            send(answer.first, answer.second);
}

void ZorTestHttpServer::send(QTcpSocket *socket, const ZorTestHttpResponse &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    socket->write(response.cutAfterBytes < 0 ? response.body : response.body.left(response.cutAfterBytes));
    if (!(response.cutAfterBytes >= 0 && response.stallAfterCut))
        socket->disconnectFromHost();
}
