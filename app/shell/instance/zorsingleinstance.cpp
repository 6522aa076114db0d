#include "zorsingleinstance.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QThread>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

const QByteArray kAcknowledge = QByteArrayLiteral("ok\n");

bool fitsSocketAddress(const QString &path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// A descriptor on `folder`, opened once and kept for the process's life:
// the socket path reaches the folder through it.
int heldFolder(const QString &folder)
{
    static QMutex mutex;
    static QHash<QString, int> held;
    const QMutexLocker locker(&mutex);
    auto found = held.constFind(folder);
    if (found != held.constEnd())
        return *found;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        held.insert(folder, fd);
    return fd;
}

// The lock that makes probe, removal and listening one step between starts;
// the kernel drops it with the process, so a crash leaves no stale lock.
class ListenLock
{
public:
    ListenLock(const QString &path, int waitMs)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_problem = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || waited.elapsed() >= waitMs) {
                m_problem = errno == EWOULDBLOCK ? QStringLiteral("another start holds it")
                                                 : QString::fromLocal8Bit(std::strerror(errno));
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QThread::msleep(10);
        }
    }
    ~ListenLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ListenLock(const ListenLock &) = delete;
    ListenLock &operator=(const ListenLock &) = delete;
    bool isHeld() const { return m_fd >= 0; }
    QString problem() const { return m_problem; }

private:
    int m_fd = -1;
    QString m_problem;
};

QByteArray verdictLine(const QString &error, const QString &output, bool cut)
{
    QJsonObject object{{QStringLiteral("error"), error}, {QStringLiteral("output"), output}};
    if (cut)
        object.insert(QStringLiteral("cut"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The longest start of `text` whose line, as `lineOf` makes it, fits `limit`
// bytes; never half a surrogate pair.
QString longestFitting(const QString &text, int limit, const std::function<QByteArray(const QString &)> &lineOf)
{
    int fits = 0;
    int over = int(text.size()) + 1;
    while (over - fits > 1) {
        const int middle = fits + (over - fits) / 2;
        if (lineOf(text.left(middle)).size() <= limit)
            fits = middle;
        else
            over = middle;
    }
    if (fits > 0 && text.at(fits - 1).isHighSurrogate())
        --fits;
    return text.left(fits);
}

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

QString ZorSingleInstance::normalizedDisplay(const QString &display)
{
    // As Xlib (xcb) parses it: the protocol ends at the last '/', the host
    // at the last ':'; then the number and an optional ".screen".
    QString protocol;
    QString rest = display;
    const int slash = rest.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        protocol = rest.left(slash);
        rest = rest.mid(slash + 1);
    }
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    const QString host = rest.left(colon);
    const QString numbers = rest.mid(colon + 1);
    const int dot = numbers.indexOf(QLatin1Char('.'));
    const QString number = dot < 0 ? numbers : numbers.left(dot);
    const QString screen = dot < 0 ? QStringLiteral("0") : numbers.mid(dot + 1);
    const auto digits = [](const QString &text) {
        return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    };
    bool fits = false;
    const uint value = number.toUInt(&fits);
    if (!digits(number) || !digits(screen) || !fits)
        return QString();
    const bool local = host.isEmpty() || host == QLatin1String("unix") || protocol == QLatin1String("unix");
    return (local ? QString() : host.toLower()) + QLatin1Char(':') + QString::number(value);
}

QString ZorSingleInstance::displayName(const QString &display)
{
    QString name = normalizedDisplay(display.trimmed());
    // A name Xlib refuses keeps its own characters (no display answers it).
    if (name.isEmpty())
        name = display.trimmed();
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char(':') && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return name;
}

QString ZorSingleInstance::socketPathFor(const QString &folder, const QString &display)
{
    // One runtime folder serves all of a user's sessions: each display gets
    // a program of its own.
    const QString name = displayName(display);
    const QString plain = QStringLiteral("zorbel-instance") + (name.isEmpty() ? QString() : QLatin1Char('-') + name);
    if (fitsSocketAddress(folder + QLatin1Char('/') + plain))
        return folder + QLatin1Char('/') + plain;
    const QString hashed = QStringLiteral("zorbel-instance-")
        + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    if (fitsSocketAddress(folder + QLatin1Char('/') + hashed))
        return folder + QLatin1Char('/') + hashed;
    const int fd = heldFolder(folder);
    if (fd < 0)
        return folder + QLatin1Char('/') + hashed;
    const QString through = QStringLiteral("/proc/self/fd/%1/").arg(fd);
    return through + (fitsSocketAddress(through + plain) ? plain : hashed);
}

QString ZorSingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return socketPathFor(folder, qEnvironmentVariable("DISPLAY"));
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
    const QByteArray whole = verdictLine(verdict.error, verdict.output, verdict.cut);
    if (whole.size() <= kMaxMessageBytes)
        return whole;
    const QString error = longestFitting(verdict.error, kMaxMessageBytes / 4,
                                         [](const QString &part) { return verdictLine(part, QString(), true); });
    const QString output = longestFitting(verdict.output, kMaxMessageBytes,
                                          [&error](const QString &part) { return verdictLine(error, part, true); });
    return verdictLine(error, output, true);
}

bool ZorSingleInstance::parseVerdict(const QByteArray &line, ZorSecondStartVerdict *verdict)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject() || !document.object().value(QStringLiteral("error")).isString())
        return false;
    verdict->error = document.object().value(QStringLiteral("error")).toString();
    verdict->output = document.object().value(QStringLiteral("output")).toString();
    verdict->cut = document.object().value(QStringLiteral("cut")).toBool();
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
    if (verdictWaitMs <= 0)
        return result;
    QElapsedTimer waited;
    waited.start();
    // The cap and its newline: a longer line is no verdict.
    const auto readMore = [&] {
        if (reply.size() <= kMaxMessageBytes)
            reply += socket.read(kMaxMessageBytes + 1 - reply.size());
    };
    while (!reply.contains('\n') && reply.size() <= kMaxMessageBytes && waited.elapsed() < verdictWaitMs
           && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(verdictWaitMs - waited.elapsed())))
            readMore();
    }
    // What arrived with the close.
    readMore();
    if (reply.contains('\n'))
        result.answer = parseVerdict(reply.left(reply.indexOf('\n')), &result.verdict) ? HandOver::Answered
                                                                                        : HandOver::Unreadable;
    else if (reply.size() > kMaxMessageBytes)
        result.answer = HandOver::Unreadable;
    else if (socket.state() == QLocalSocket::ConnectedState)
        result.answer = HandOver::StillWorking;
    else
        result.answer = HandOver::EndedWithoutAnswer;
    return result;
}

bool ZorSingleInstance::sendToRunning(const QString &socketPath, const QStringList &arguments, int timeoutMs,
                                      QString *verdict)
{
    // Delivered is all this caller asks: whatever the verdict, or none.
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
    // Without the lock, two starts that both found the socket dead could
    // each remove it: the later one removes the socket the other has just
    // made live, and that program runs on unreachable.
    const ListenLock lock(m_socketPath + QStringLiteral(".lock"), kListenLockWaitMs);
    if (!lock.isHeld()) {
        qWarning("[ZorSingleInstance] Cannot lock the instance socket: %s", qPrintable(lock.problem()));
        return false;
    }
    return listenLocked();
}

bool ZorSingleInstance::listenLocked()
{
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
        // Owned by the instance, not the server: a handler that releases the
        // channel (a script that quits) still gets its verdict out.
        socket->setParent(this);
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
    const QPointer<QLocalSocket> peer(socket);
    if (m_holding) {
        m_kept.append({arguments, peer, {}});
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, arguments, peer] { answer(arguments, peer); }, Qt::QueuedConnection);
}

void ZorSingleInstance::keepOwn(const QStringList &arguments, std::function<void(const ZorSecondStartVerdict &)> tell)
{
    m_kept.prepend({arguments, nullptr, std::move(tell)});
}

void ZorSingleInstance::open()
{
    if (!m_holding)
        return;
    m_holding = false;
    const QList<Kept> kept = std::exchange(m_kept, {});
    for (const Kept &message : kept) {
        QMetaObject::invokeMethod(
            this, [this, message] { answer(message.arguments, message.peer, message.tell); }, Qt::QueuedConnection);
    }
}

void ZorSingleInstance::answer(const QStringList &arguments, const QPointer<QLocalSocket> &peer,
                               const std::function<void(const ZorSecondStartVerdict &)> &tell)
{
    const ZorSecondStartVerdict verdict = m_handler ? m_handler(arguments) : ZorSecondStartVerdict();
    if (tell) {
        tell(verdict);
        return;
    }
    emit sigMessageReceived(arguments);
    if (peer && peer->state() == QLocalSocket::ConnectedState) {
        peer->write(encodeVerdict(verdict));
        peer->flush();
        peer->disconnectFromServer();
    }
}
