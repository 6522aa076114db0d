#include "zorsingleinstance.h"

#include <QFile>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QByteArray kAcknowledge = QByteArrayLiteral("ok\n");

} // namespace

long long peerUidOfLocalSocket(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return -1;
    return static_cast<long long>(credentials.uid);
}

QString ZorSingleInstance::displayName(const QString &display)
{
    // ":0" and ":0.0" are one display: the screen number after the dot goes.
    QString name = display.trimmed();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (colon >= 0 && dot > colon)
        name.truncate(dot);
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char(':') && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return name;
}

QString ZorSingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // One runtime folder serves all of a user's sessions: each display gets
    // a program of its own.
    const QString display = displayName(qEnvironmentVariable("DISPLAY"));
    return folder + QStringLiteral("/zorbel-instance") + (display.isEmpty() ? QString() : QLatin1Char('-') + display);
}

QByteArray ZorSingleInstance::encodeMessage(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

bool ZorSingleInstance::parseMessage(const QByteArray &line, QStringList *arguments)
{
    if (line.size() > kMaxMessageBytes)
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    QStringList parsed;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return false;
        parsed.append(value.toString());
    }
    *arguments = parsed;
    return true;
}

QByteArray ZorSingleInstance::encodeVerdict(const ZorSecondStartVerdict &verdict)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), verdict.error}, {QStringLiteral("output"), verdict.output}})
               .toJson(QJsonDocument::Compact)
        + '\n';
}

bool ZorSingleInstance::parseVerdict(const QByteArray &line, ZorSecondStartVerdict *verdict)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject() || !document.object().value(QStringLiteral("error")).isString())
        return false;
    verdict->error = document.object().value(QStringLiteral("error")).toString();
    verdict->output = document.object().value(QStringLiteral("output")).toString();
    return true;
}

ZorSingleInstance::HandOver ZorSingleInstance::handOver(const QString &socketPath, const QStringList &arguments,
                                                        int connectTimeoutMs, int answerTimeoutMs, int verdictWaitMs)
{
    HandOver result;
    const QByteArray message = encodeMessage(arguments);
    if (message.size() > kMaxMessageBytes) {
        qWarning("[ZorSingleInstance] Arguments too large to hand over (%d bytes)", int(message.size()));
        result.status = HandOver::TooLarge;
        return result;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(connectTimeoutMs)) {
        if (socket.error() == QLocalSocket::SocketAccessError) {
            result.status = HandOver::NoPermission;
            result.reason = socket.errorString();
        }
        return result;
    }
    // The arguments may hold a private script: they go to no other user.
    const long long uid = peerUidOfLocalSocket(socket.socketDescriptor());
    if (uid != static_cast<long long>(::geteuid())) {
        result.status = HandOver::OtherUser;
        result.listenerUid = uid;
        return result;
    }
    result.status = HandOver::NoAnswer;
    socket.write(message);
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return result;
    QByteArray reply;
    while (reply.size() < kAcknowledge.size()) {
        if (!socket.waitForReadyRead(answerTimeoutMs))
            break;
        reply += socket.readAll();
    }
    if (!reply.startsWith(kAcknowledge))
        return result;
    result.status = HandOver::Delivered;
    reply.remove(0, kAcknowledge.size());
    QElapsedTimer waited;
    waited.start();
    while (!reply.contains('\n') && waited.elapsed() < verdictWaitMs && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(verdictWaitMs - waited.elapsed())))
            reply += socket.read(kMaxMessageBytes);
        if (reply.size() > kMaxMessageBytes)
            break;
    }
    if (reply.contains('\n'))
        result.answered = parseVerdict(reply.left(reply.indexOf('\n')), &result.verdict);
    else
        result.stillWorking = socket.state() == QLocalSocket::ConnectedState;
    return result;
}

bool ZorSingleInstance::sendToRunning(const QString &socketPath, const QStringList &arguments, int timeoutMs,
                                      QString *verdict)
{
    // An instance that closes without a verdict, or takes longer, had
    // nothing to say against the arguments in that time.
    const HandOver handed = handOver(socketPath, arguments, timeoutMs, timeoutMs, verdict ? kVerdictWaitMs : 0);
    if (verdict)
        *verdict = handed.verdict.error;
    return handed.status == HandOver::Delivered;
}

ZorSingleInstance::ZorSingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent), m_socketPath(socketPath)
{
}

ZorSingleInstance::~ZorSingleInstance()
{
    release();
}

bool ZorSingleInstance::listen()
{
    if (isListening())
        return true;
    m_server = new QLocalServer(this);
    // No socket options: with them Qt renames its socket over an existing
    // one, which would take the place of a live instance.
    connect(m_server, &QLocalServer::newConnection, this, &ZorSingleInstance::onNewConnection);
    if (m_server->listen(m_socketPath))
        return restrictToUser();
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (probe.waitForConnected(500)) {
            probe.abort();
            delete m_server;
            m_server = nullptr;
            return false;
        }
        if (m_beforeTakeOver)
            m_beforeTakeOver();
        qInfo("[ZorSingleInstance] Taking over the socket of an instance that is gone");
        QLocalServer::removeServer(m_socketPath);
        if (m_server->listen(m_socketPath))
            return restrictToUser();
    }
    qWarning("[ZorSingleInstance] Cannot listen: %s", qPrintable(m_server->errorString()));
    delete m_server;
    m_server = nullptr;
    return false;
}

bool ZorSingleInstance::restrictToUser()
{
    if (QFile::setPermissions(m_socketPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    qWarning("[ZorSingleInstance] Cannot restrict the socket to its user");
    release();
    return false;
}

void ZorSingleInstance::release()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool ZorSingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void ZorSingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const long long uid = peerUidOfLocalSocket(socket->socketDescriptor());
        if (uid != static_cast<long long>(::geteuid())) {
            qWarning("[ZorSingleInstance] Refused a connection of another user (uid %lld)", uid);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void ZorSingleInstance::onReadyRead(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessageBytes) {
            qWarning("[ZorSingleInstance] Refused an oversized message");
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessageBytes + 2);
    QStringList arguments;
    if (!parseMessage(line.trimmed(), &arguments)) {
        qWarning("[ZorSingleInstance] Refused a malformed message (%d bytes)", int(line.size()));
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(kAcknowledge);
    socket->flush();
    // Arguments may carry private text: only their count is logged.
    qInfo("[ZorSingleInstance] Reopened with %d argument(s)", int(arguments.size()));
    // Handed over from the event loop, not from inside the socket's own
    // signal: a handler may quit and release the channel, which deletes
    // the socket that is still delivering this line.
    QPointer<QLocalSocket> peer(socket);
    QMetaObject::invokeMethod(
        this,
        [this, arguments, peer] {
            const ZorSecondStartVerdict verdict = m_handler ? m_handler(arguments) : ZorSecondStartVerdict();
            emit sigMessageReceived(arguments);
            if (peer && peer->state() == QLocalSocket::ConnectedState) {
                peer->write(encodeVerdict(verdict));
                peer->flush();
                peer->disconnectFromServer();
            }
        },
        Qt::QueuedConnection);
}
