#pragma once

// One running program per user. The first start listens on a local socket in
// the user's runtime folder; a later start hands its arguments to it as a JSON
// array, waits for the acknowledgement and exits. Only processes of the same
// user are heard (the peer's uid is read from the kernel, not trusted from
// the folder's rights).

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class ZorSingleInstance : public QObject
{
    Q_OBJECT
public:
    // A message larger than this is refused unread.
    static constexpr int kMaxMessageBytes = 64 * 1024;
    static constexpr int kTimeoutMs = 3000;

    // The socket path of this user: "zorbel-instance" in $XDG_RUNTIME_DIR
    // (Qt's private runtime folder when the variable is unset).
    static QString defaultSocketPath();

    // Sends the arguments to the running instance; true once it acknowledged.
    // False when none listens or it refused.
    static bool sendToRunning(const QString &socketPath, const QStringList &arguments, int timeoutMs = kTimeoutMs);

    explicit ZorSingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~ZorSingleInstance() override;

    // Starts listening; a socket file nobody answers on (a crashed instance)
    // is taken over. False when another instance is alive or listening failed.
    bool listen();
    // Stops listening and removes the socket, so a restarted program can take
    // the place before this process has ended.
    void release();
    bool isListening() const;
    QString socketPath() const { return m_socketPath; }

    // Checks one received message: a JSON array of texts within the size cap.
    static bool parseMessage(const QByteArray &line, QStringList *arguments);
    static QByteArray encodeMessage(const QStringList &arguments);

Q_SIGNALS:
    // A second start reached this one; an empty list is a plain reopen.
    void sigMessageReceived(const QStringList &arguments);

private:
    bool restrictToUser();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

// The uid of the process at the other end of a local socket, or -1.
long long peerUidOfLocalSocket(qintptr descriptor);
