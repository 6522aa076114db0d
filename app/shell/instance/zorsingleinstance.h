#pragma once

// One running program per user and X display. The first start listens on a
// local socket in the user's runtime folder; a later start hands its
// arguments to it as a JSON array, waits for the acknowledgement and exits.
// Only processes of the same user are heard (the peer's uid is read from the
// kernel, not trusted from the folder's rights). After the acknowledgement
// the running instance handles the arguments and sends the verdict on them,
// which the later start waits for a bounded time: an error text, or an empty
// one, and what a script printed, cut to fit the message cap. A later start
// hands nothing to a listener of another user either. Starts that find the
// socket dead take it over one at a time (a lock file beside it), so one
// never removes the socket another has just made live.
//
// Invariant: every acknowledged message gets one run of the handler and one
// verdict, in the order the messages came; only a program that ends first
// leaves one unanswered, and its peer sees the connection close. While the instance holds
// (holdUntilOpened() until open()), messages are acknowledged at once and
// kept; open() hands them on. A later start waits for its verdict within its
// own limit, so one that came during the start-up is answered once the
// program is ready, or told that the running instance is still at it. The
// program's own arguments (keepOwn()) go first, their verdict to `tell`.
// Callers: main (holds from before listen() until the start-up's last step,
// keeps its own start's arguments), the tests of this folder.

#include "zorsecondstartverdict.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

class ZorSingleInstance : public QObject
{
    Q_OBJECT
public:
    // A message larger than this is refused unread.
    static constexpr int kMaxMessageBytes = ZorSecondStartVerdict::kMaxBytes;
    static constexpr int kTimeoutMs = 3000;
    // How long a later start waits for the verdict after the acknowledgement.
    static constexpr int kVerdictWaitMs = 2000;

    // Handles a later start's arguments; returns the verdict sent back.
    using Handler = std::function<ZorSecondStartVerdict(const QStringList &arguments)>;

    // How a hand-over went.
    struct HandOver
    {
        enum Status {
            Delivered,     // acknowledged
            NoneListening, // no socket, or nobody on it
            OtherUser,     // the listener belongs to another user: nothing sent
            NoPermission,  // the socket or its folder may not be opened
            NoAnswer,      // a listener of ours that did not acknowledge in time
            TooLarge,      // the arguments exceed the message cap: nothing sent
        };
        Status status = NoneListening;
        long long listenerUid = -1; // of OtherUser
        QString reason;             // the system's words, of NoPermission
        // Of Delivered: what came after the acknowledgement.
        enum Answer {
            NotAwaited,         // no verdict was waited for
            Answered,           // the verdict
            StillWorking,       // the wait ended with the connection open
            EndedWithoutAnswer, // the running instance closed without a verdict
            Unreadable,         // not a verdict, or over the cap
        };
        Answer answer = NotAwaited;
        ZorSecondStartVerdict verdict;
    };
    // Hands the arguments over. Each of the connection, the acknowledgement
    // and the verdict is waited for at most the given time.
    static HandOver handOver(const QString &socketPath, const QStringList &arguments, int connectTimeoutMs,
                             int answerTimeoutMs, int verdictWaitMs);

    // The socket path of this user on this display: "zorbel-instance-" and
    // the display's name in $XDG_RUNTIME_DIR (Qt's private runtime folder
    // when the variable is unset); "zorbel-instance" without a display.
    static QString defaultSocketPath();
    // The socket path in `folder` for `display`, always short enough for a
    // socket address (107 bytes): where the plain name does not fit, the
    // display's part is a hash of its name, and a folder still too long is
    // reached through a descriptor this process keeps open on it
    // ("/proc/self/fd/N/...": each process resolves its own).
    static QString socketPathFor(const QString &folder, const QString &display);
    // A display as Xlib reads DISPLAY, "[protocol/][host]:number[.screen]":
    // one display has one name. A local display (no host, or host or
    // protocol "unix") is ":N", a remote one "host:N"; the screen and the
    // number's leading zeros go. Empty when Xlib would refuse the name.
    static QString normalizedDisplay(const QString &display);
    // A display's name as the socket carries it: the normalized display,
    // characters outside letters, digits, ':', '.' and '-' made '_'.
    static QString displayName(const QString &display);

    // Sends the arguments to the running instance; true once it acknowledged.
    // False when none listens or it refused. With `verdict`, waits briefly for
    // the running instance's verdict (left empty when none came in time).
    static bool sendToRunning(const QString &socketPath, const QStringList &arguments, int timeoutMs = kTimeoutMs,
                              QString *verdict = nullptr);

    explicit ZorSingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~ZorSingleInstance() override;

    // Starts listening; a socket file nobody answers on (a crashed instance)
    // is taken over. False when another instance is alive or listening
    // failed. Probe, removal and listening hold the lock file beside the
    // socket (waited for up to kListenLockWaitMs).
    bool listen();
    static constexpr int kListenLockWaitMs = 10000;
    // Stops listening and removes the socket, so a restarted program can take
    // the place before this process has ended.
    void release();
    bool isListening() const;
    // Runs on every message from the event loop, before sigMessageReceived.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Messages are kept, acknowledged, until open(): the program that
    // listens before it can run them answers them once it can.
    void holdUntilOpened() { m_holding = true; }
    // Kept as a message of its own: the arguments this program started with.
    void keepOwn(const QStringList &arguments, std::function<void(const ZorSecondStartVerdict &)> tell);
    // Hands every kept message on, in the order they came, from the event
    // loop; later ones go on as they come.
    void open();
    // Runs when listen() found the socket dead, before it takes it over:
    // tests start a rival there.
    void setBeforeTakeOverHook(std::function<void()> hook) { m_beforeTakeOver = std::move(hook); }
    QString socketPath() const { return m_socketPath; }

    // Checks one received message: a JSON array of texts within the size cap.
    static bool parseMessage(const QByteArray &line, QStringList *arguments);
    static QByteArray encodeMessage(const QStringList &arguments);
    // One line within kMaxMessageBytes: an error or output too large for it
    // is cut (the error to a quarter of the cap first), and the verdict says so.
    static QByteArray encodeVerdict(const ZorSecondStartVerdict &verdict);
    static bool parseVerdict(const QByteArray &line, ZorSecondStartVerdict *verdict);

Q_SIGNALS:
    // A second start reached this one; an empty list is a plain reopen.
    void sigMessageReceived(const QStringList &arguments);

private:
    bool listenLocked();
    bool restrictToUser();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    // Runs the handler on one message and sends its verdict to the peer
    // that is still connected.
    void answer(const QStringList &arguments, const QPointer<QLocalSocket> &peer,
                const std::function<void(const ZorSecondStartVerdict &)> &tell = {});

    struct Kept
    {
        QStringList arguments;
        QPointer<QLocalSocket> peer;
        std::function<void(const ZorSecondStartVerdict &)> tell;
    };

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    Handler m_handler;
    std::function<void()> m_beforeTakeOver;
    bool m_holding = false;
    QList<Kept> m_kept;
};

// The uid of the process at the other end of a local socket, or -1.
long long peerUidOfLocalSocket(qintptr descriptor);
