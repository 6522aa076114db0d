// The single-instance channel over real local sockets: hand-over and
// acknowledgement, refusal of bad or oversized messages and of other users,
// take-over of a dead socket, release for a restart, messages held until the
// program can run them.

#include "zorsecondstartreport.h"
#include "zorsingleinstance.h"

#include "zorcurtlistener.h"
#include "zorexitcodes.h"
#include "zorotheruserlistener.h"
#include "zortesttime.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A script's hand-over from a thread of its own, beside the listener's
// event loop; `verdictWaitMs` is how long it waits for the verdict, on the
// test time scale as its other waits.
ZorSingleInstance::HandOver handOverBeside(const QString &path, int verdictWaitMs)
{
    ZorSingleInstance::HandOver handed;
    QThread *sender = QThread::create([&] {
        handed = ZorSingleInstance::handOver(path, {QStringLiteral("-r"), QStringLiteral("x")}, zorTestCeiling(1000),
                                             zorTestCeiling(1000), zorTestCeiling(verdictWaitMs));
    });
    // The hand-over's own waits bound it; the listener's events run meanwhile.
    QEventLoop loop;
    QObject::connect(sender, &QThread::finished, &loop, &QEventLoop::quit);
    sender->start();
    loop.exec();
    sender->wait();
    delete sender;
    return handed;
}

} // namespace

class TestZorSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void handsOverArguments_data();
    void handsOverArguments();
    void handlerMayReleaseTheChannel();
    void verdictReachesTheSender_data();
    void verdictReachesTheSender();
    void secondListenerIsRefusedWhileFirstLives();
    void deadSocketIsTakenOver();
    void noListenerMeansNoHandOver();
    void badMessagesAreRefused_data();
    void badMessagesAreRefused();
    void oversizedArgumentsAreNotSent();
    void releaseFreesThePlace();
    void defaultPathIsInRuntimeFolder_data();
    void defaultPathIsInRuntimeFolder();
    void otherUserIsRefused();
    void outputReachesTheSender();
    void slowVerdictIsToldAsStillWorking();
    void closeWithoutVerdictIsAFailure_data();
    void closeWithoutVerdictIsAFailure();
    void largeVerdictIsCut_data();
    void largeVerdictIsCut();
    void quittingHandlerStillAnswers();
    void normalizedDisplay_data();
    void normalizedDisplay();
    void socketPathsAlwaysFit_data();
    void socketPathsAlwaysFit();
    void otherUsersListenerGetsNothing();
    void heldMessagesRunOnceOpened_data();
    void heldMessagesRunOnceOpened();

private:
    QString socketPath() const { return m_dir.filePath(QStringLiteral("zorbel-instance")); }
    QTemporaryDir m_dir;
};

void TestZorSingleInstance::init()
{
    QVERIFY(m_dir.isValid());
    QLocalServer::removeServer(socketPath());
}

void TestZorSingleInstance::handsOverArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain reopen") << QStringList();
    QTest::newRow("one url") << QStringList{QStringLiteral("zorbel://screenshot")};
    QTest::newRow("newline and unicode")
        << QStringList{QStringLiteral("a\nb"), QStringLiteral("\u5e16\u56fe \"quoted\""), QString()};
}

void TestZorSingleInstance::handsOverArguments()
{
    QFETCH(QStringList, arguments);
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZorSingleInstance::sigMessageReceived);

    bool acknowledged = false;
    // The sender blocks, so it runs beside the listener's event loop.
    QThread *sender = QThread::create([&] { acknowledged = ZorSingleInstance::sendToRunning(socketPath(), arguments); });
    sender->start();
    ZOR_TRY_VERIFY(sender->isFinished());
    delete sender;
    QVERIFY(acknowledged);
    ZOR_TRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), arguments);
}

void TestZorSingleInstance::verdictReachesTheSender_data()
{
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("no handler") << false << QString();
    QTest::newRow("fine") << true << QString();
    QTest::newRow("script error") << true << QStringLiteral("line 1: TypeError: \u5e16 not a function");
}

// The running instance answers with what its handler made of the arguments,
// after the acknowledgement; the sender waits for it.
void TestZorSingleInstance::verdictReachesTheSender()
{
    QFETCH(bool, handled);
    QFETCH(QString, verdict);
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    QStringList seen;
    if (handled)
        first.setHandler([&](const QStringList &arguments) {
            seen = arguments;
            return verdict;
        });
    bool acknowledged = false;
    QString answer = QStringLiteral("none yet");
    QThread *sender = QThread::create([&] {
        acknowledged = ZorSingleInstance::sendToRunning(socketPath(), {QStringLiteral("-r"), QStringLiteral("x()")},
                                                        ZorSingleInstance::kTimeoutMs, &answer);
    });
    sender->start();
    ZOR_TRY_VERIFY(sender->isFinished());
    delete sender;
    QVERIFY(acknowledged);
    QCOMPARE(answer, verdict);
    if (handled)
        QCOMPARE(seen, QStringList({QStringLiteral("-r"), QStringLiteral("x()")}));
}

// A script handed over by a second start may quit the program, which
// releases the channel and with it the socket the line came in on. The
// handler then runs from the event loop, so the socket is not deleted
// while it is still delivering; a later start is heard by a new listener.
void TestZorSingleInstance::handlerMayReleaseTheChannel()
{
    auto *first = new ZorSingleInstance(socketPath());
    QVERIFY(first->listen());
    int handled = 0;
    connect(first, &ZorSingleInstance::sigMessageReceived, this, [&] {
        ++handled;
        first->release();
        first->deleteLater();
    });
    QPointer<ZorSingleInstance> watched(first);
    QThread *sender = QThread::create([&] { ZorSingleInstance::sendToRunning(socketPath(), {QStringLiteral("-f")}); });
    sender->start();
    ZOR_TRY_VERIFY(sender->isFinished());
    delete sender;
    ZOR_TRY_VERIFY(watched.isNull());
    QCOMPARE(handled, 1);

    ZorSingleInstance restarted(socketPath());
    QVERIFY(restarted.listen());
    QSignalSpy received(&restarted, &ZorSingleInstance::sigMessageReceived);
    bool acknowledged = false;
    sender = QThread::create([&] { acknowledged = ZorSingleInstance::sendToRunning(socketPath(), {}); });
    sender->start();
    ZOR_TRY_VERIFY(sender->isFinished());
    delete sender;
    QVERIFY(acknowledged);
    ZOR_TRY_COMPARE(received.count(), 1);
}

void TestZorSingleInstance::secondListenerIsRefusedWhileFirstLives()
{
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    ZorSingleInstance second(socketPath());
    QVERIFY(!second.listen());
    QVERIFY(first.isListening());
}

void TestZorSingleInstance::deadSocketIsTakenOver()
{
    // A socket file left behind by a process that died without cleaning up.
    const QByteArray path = QFile::encodeName(socketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(socketPath()));

    ZorSingleInstance instance(socketPath());
    QVERIFY(instance.listen());
    QVERIFY(instance.isListening());
}

void TestZorSingleInstance::noListenerMeansNoHandOver()
{
    QVERIFY(!ZorSingleInstance::sendToRunning(socketPath(), {}, 500));
}

void TestZorSingleInstance::badMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("object") << QByteArray("{\"a\":1}\n");
    QTest::newRow("numbers") << QByteArray("[1,2]\n");
    QTest::newRow("not json") << QByteArray("screenshot\n");
    QTest::newRow("over the cap, no newline") << QByteArray(ZorSingleInstance::kMaxMessageBytes + 10, 'x');
    QTest::newRow("over the cap, one line")
        << QByteArray("[\"" + QByteArray(ZorSingleInstance::kMaxMessageBytes, 'x') + "\"]\n");
}

void TestZorSingleInstance::badMessagesAreRefused()
{
    QFETCH(QByteArray, message);
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZorSingleInstance::sigMessageReceived);

    QLocalSocket client;
    client.connectToServer(socketPath());
    QVERIFY(client.waitForConnected(1000));
    client.write(message);
    ZOR_TRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QVERIFY(!client.readAll().startsWith("ok"));
    QCOMPARE(received.count(), 0);
    QVERIFY(first.isListening());
}

void TestZorSingleInstance::oversizedArgumentsAreNotSent()
{
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZorSingleInstance::sigMessageReceived);
    const QStringList huge{QString(ZorSingleInstance::kMaxMessageBytes, QLatin1Char('y'))};
    QVERIFY(!ZorSingleInstance::sendToRunning(socketPath(), huge, 500));
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 0);
}

void TestZorSingleInstance::releaseFreesThePlace()
{
    ZorSingleInstance old(socketPath());
    QVERIFY(old.listen());
    old.release();
    QVERIFY(!old.isListening());
    QVERIFY(!QFile::exists(socketPath()));
    ZorSingleInstance restarted(socketPath());
    QVERIFY(restarted.listen());
}

void TestZorSingleInstance::defaultPathIsInRuntimeFolder()
{
    QFETCH(QByteArray, display);
    QFETCH(QString, name);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    const QString path = ZorSingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    if (hadDisplay)
        qputenv("DISPLAY", savedDisplay);
    else
        qunsetenv("DISPLAY");
    QCOMPARE(path, m_dir.filePath(name));
}

// One runtime folder holds the sockets of all the user's displays: a start
// on one display never reaches the program of another.
void TestZorSingleInstance::defaultPathIsInRuntimeFolder_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QString>("name");
    QTest::newRow("no display") << QByteArray() << QStringLiteral("zorbel-instance");
    QTest::newRow(":0") << QByteArray(":0") << QStringLiteral("zorbel-instance-:0");
    QTest::newRow(":0.0 is :0") << QByteArray(":0.0") << QStringLiteral("zorbel-instance-:0");
    QTest::newRow(":1") << QByteArray(":1") << QStringLiteral("zorbel-instance-:1");
    QTest::newRow("remote") << QByteArray("host.example:10.0") << QStringLiteral("zorbel-instance-host.example:10");
    QTest::newRow("odd characters") << QByteArray("a*b:0") << QStringLiteral("zorbel-instance-a_b:0");
    QTest::newRow("a protocol and a slash") << QByteArray("tcp/Host.example:2") << QStringLiteral("zorbel-instance-host.example:2");
    QTest::newRow("unix:0 is :0") << QByteArray("unix:0") << QStringLiteral("zorbel-instance-:0");
    QTest::newRow(":007 is :7") << QByteArray(":007.1") << QStringLiteral("zorbel-instance-:7");
    QTest::newRow("unix/:3 is :3") << QByteArray("unix/:3") << QStringLiteral("zorbel-instance-:3");
}

void TestZorSingleInstance::normalizedDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("normalized");
    QTest::newRow(":13") << ":13" << ":13";
    QTest::newRow("unix:13") << "unix:13" << ":13";
    QTest::newRow(":013") << ":013" << ":13";
    QTest::newRow(":13.2") << ":13.2" << ":13";
    QTest::newRow("unix/:13") << "unix/:13" << ":13";
    QTest::newRow("remote") << "Box.lan:10.0" << "box.lan:10";
    QTest::newRow("tcp to a host") << "tcp/box:1" << "box:1";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no colon") << "garbage" << "";
    QTest::newRow("no number") << "box:" << "";
    QTest::newRow("letters") << ":x" << "";
    QTest::newRow("a bad screen") << ":0.x" << "";
    QTest::newRow("an empty screen") << ":0." << "";
    QTest::newRow("a sign") << ":-1" << "";
    QTest::newRow("too large") << ":99999999999" << "";
}

// One display, one name, as Xlib reads DISPLAY; a name Xlib refuses has none.
void TestZorSingleInstance::normalizedDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, normalized);
    QCOMPARE(ZorSingleInstance::normalizedDisplay(display), normalized);
}

void TestZorSingleInstance::socketPathsAlwaysFit_data()
{
    QTest::addColumn<int>("folderLength");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("plain");
    QTest::newRow("a short folder") << 40 << ":1" << true;
    QTest::newRow("95 characters") << 95 << ":1" << false;
    QTest::newRow("120 characters") << 120 << ":1" << false;
    QTest::newRow("240 characters") << 240 << ":1" << false;
    QTest::newRow("a long display") << 40 << QString(QString(90, QLatin1Char('h')) + QStringLiteral(":0")) << false;
    QTest::newRow("both long") << 120 << QString(QString(200, QLatin1Char('h')) + QStringLiteral(":0")) << false;
}

// Whatever the folder's and display's lengths, the path fits a socket
// address, a listener there is reached by a hand-over, and two displays
// never share a path.
void TestZorSingleInstance::socketPathsAlwaysFit()
{
    QFETCH(int, folderLength);
    QFETCH(QString, display);
    QFETCH(bool, plain);
    QString folder = m_dir.path();
    while (folder.size() < folderLength - 1)
        folder += QStringLiteral("/") + QString(qMin(60, folderLength - int(folder.size()) - 1), QLatin1Char('d'));
    folder += QString(folderLength - int(folder.size()), QLatin1Char('e'));
    QCOMPARE(folder.size(), folderLength);
    QVERIFY(QDir().mkpath(folder));
    const QString path = ZorSingleInstance::socketPathFor(folder, display);
    QVERIFY2(QFile::encodeName(path).size() < int(sizeof(sockaddr_un::sun_path)), qPrintable(path));
    QCOMPARE(path == folder + QStringLiteral("/zorbel-instance-") + ZorSingleInstance::displayName(display), plain);
    QVERIFY(path != ZorSingleInstance::socketPathFor(folder, display + QStringLiteral("1")));
    ZorSingleInstance first(path);
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZorSingleInstance::sigMessageReceived);
    const ZorSingleInstance::HandOver handed = handOverBeside(path, 2000);
    QCOMPARE(int(handed.status), int(ZorSingleInstance::HandOver::Delivered));
    QCOMPARE(received.count(), 1);
    // The socket is in the folder itself.
    QVERIFY(!QDir(folder).entryList({QStringLiteral("zorbel-instance*")}, QDir::System).isEmpty());
}

void TestZorSingleInstance::otherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("dropping to another user needs root");
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZorSingleInstance::sigMessageReceived);
    // Folder and socket open to everyone: only the uid check stands between.
    QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(socketPath()).constData(), 0777), 0);

    const QByteArray path = QFile::encodeName(socketPath());
    const QByteArray message = ZorSingleInstance::encodeMessage({});
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Plain system calls only after the fork. 3: could not drop, 2: no
        // connection, 0: acknowledged, 1: refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(2);
        if (::write(fd, message.constData(), size_t(message.size())) != message.size())
            ::_exit(1);
        char reply[8] = {};
        const ssize_t got = ::read(fd, reply, sizeof(reply));
        ::_exit(got >= 2 && reply[0] == 'o' && reply[1] == 'k' ? 0 : 1);
    }
    int status = -1;
    bool ended = false;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(ended || (ended = ::waitpid(child, &status, WNOHANG) == child), 15000);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(received.count(), 0);
}

// What a script printed travels with the verdict.
void TestZorSingleInstance::outputReachesTheSender()
{
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    first.setHandler([](const QStringList &) {
        ZorSecondStartVerdict verdict(QStringLiteral("line 2: Error: late"));
        verdict.output = QStringLiteral("one\n\u5e16\n");
        return verdict;
    });
    const ZorSingleInstance::HandOver handed = handOverBeside(socketPath(), 2000);
    QCOMPARE(int(handed.status), int(ZorSingleInstance::HandOver::Delivered));
    QCOMPARE(int(handed.answer), int(ZorSingleInstance::HandOver::Answered));
    QCOMPARE(handed.verdict.output, QStringLiteral("one\n\u5e16\n"));
    QCOMPARE(handed.verdict.error, QStringLiteral("line 2: Error: late"));
}

// The running instance is still at the arguments when the sender stops
// waiting: that start ends with its own exit code.
void TestZorSingleInstance::slowVerdictIsToldAsStillWorking()
{
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    first.setHandler([](const QStringList &) {
        // A pause: the script's work outlasts the sender's 300 ms wait.
        zorTestPause(1200);
        return ZorSecondStartVerdict();
    });
    const ZorSingleInstance::HandOver handed = handOverBeside(socketPath(), 300);
    QCOMPARE(int(handed.status), int(ZorSingleInstance::HandOver::Delivered));
    QCOMPARE(int(handed.answer), int(ZorSingleInstance::HandOver::StillWorking));
    QCOMPARE(ZorSecondStartReport::finish(handed, socketPath(), 300), ZorExitCode::kStillRunning);
    // The late verdict met the sender's closed connection, which is gone.
    ZOR_TRY_VERIFY(first.findChildren<QLocalSocket *>().isEmpty());
}

void TestZorSingleInstance::closeWithoutVerdictIsAFailure_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("answer");
    QTest::newRow("closed after the acknowledgement")
        << QByteArray("ok\n") << int(ZorSingleInstance::HandOver::EndedWithoutAnswer);
    QTest::newRow("closed in the middle of the verdict")
        << QByteArray("ok\n{\"error\":\"\"") << int(ZorSingleInstance::HandOver::EndedWithoutAnswer);
    QTest::newRow("no verdict") << QByteArray("ok\nyes\n") << int(ZorSingleInstance::HandOver::Unreadable);
    QTest::newRow("over the cap") << QByteArray("ok\n" + QByteArray(ZorSingleInstance::kMaxMessageBytes + 5, 'v'))
                                  << int(ZorSingleInstance::HandOver::Unreadable);
}

// A running instance that acknowledged and then closed (it crashed, or
// quit without answering) or answered nonsense: the start fails and says so.
void TestZorSingleInstance::closeWithoutVerdictIsAFailure()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, answer);
    const ZorCurtListener first(socketPath(), reply);
    QVERIFY(first.isListening());
    const ZorSingleInstance::HandOver handed = handOverBeside(socketPath(), 2000);
    QCOMPARE(int(handed.status), int(ZorSingleInstance::HandOver::Delivered));
    QCOMPARE(int(handed.answer), answer);
    QCOMPARE(ZorSecondStartReport::finish(handed, socketPath(), 2000), ZorExitCode::kFailure);
}

void TestZorSingleInstance::largeVerdictIsCut_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("output");
    QTest::newRow("1 MiB of output") << QString() << QString(1 << 20, QLatin1Char('x'));
    QTest::newRow("1 MiB of escapes") << QString() << QString(1 << 20, QChar(0x1b));
    QTest::newRow("surrogate pairs") << QString() << QString::fromUcs4(U"\U0001F600").repeated(1 << 18);
    QTest::newRow("1 MiB of error") << QString(1 << 20, QLatin1Char('e')) << QStringLiteral("a line\n");
    QTest::newRow("both") << QString(1 << 20, QLatin1Char('e')) << QString(1 << 20, QLatin1Char('o'));
}

// An answer over the cap goes as its start, marked cut: the sender has the
// script's own outcome.
void TestZorSingleInstance::largeVerdictIsCut()
{
    QFETCH(QString, error);
    QFETCH(QString, output);
    ZorSecondStartVerdict verdict(error);
    verdict.output = output;
    const QByteArray line = ZorSingleInstance::encodeVerdict(verdict);
    QVERIFY(line.size() <= ZorSingleInstance::kMaxMessageBytes);
    QVERIFY(line.size() > ZorSingleInstance::kMaxMessageBytes / 8);
    ZorSecondStartVerdict parsed;
    QVERIFY(ZorSingleInstance::parseVerdict(line.trimmed(), &parsed));
    QVERIFY(parsed.cut);
    QCOMPARE(parsed.error, error.left(parsed.error.size()));
    QCOMPARE(parsed.error.isEmpty(), error.isEmpty());
    QCOMPARE(parsed.output, output.left(parsed.output.size()));
    QVERIFY(!parsed.output.isEmpty());
    QVERIFY(parsed.output.isEmpty() || !parsed.output.at(parsed.output.size() - 1).isHighSurrogate());

    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    first.setHandler([verdict](const QStringList &) { return verdict; });
    const ZorSingleInstance::HandOver handed = handOverBeside(socketPath(), 2000);
    QCOMPARE(int(handed.answer), int(ZorSingleInstance::HandOver::Answered));
    QVERIFY(handed.verdict.cut);
    QCOMPARE(handed.verdict.output, parsed.output);
}

// A handler that quits the program releases the channel: its verdict still
// reaches the start that sent the script.
void TestZorSingleInstance::quittingHandlerStillAnswers()
{
    ZorSingleInstance first(socketPath());
    QVERIFY(first.listen());
    first.setHandler([&first](const QStringList &) {
        first.release();
        ZorSecondStartVerdict verdict;
        verdict.output = QStringLiteral("bye\n");
        return verdict;
    });
    const ZorSingleInstance::HandOver handed = handOverBeside(socketPath(), 2000);
    QCOMPARE(int(handed.answer), int(ZorSingleInstance::HandOver::Answered));
    QCOMPARE(handed.verdict.output, QStringLiteral("bye\n"));
}

// A listener of another user at the path gets no arguments: they may hold
// a private script.
void TestZorSingleInstance::otherUsersListenerGetsNothing()
{
    if (::geteuid() != 0)
        QSKIP("another user's listener needs root");
    QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    ZorOtherUserListener listener(QFile::encodeName(socketPath()));
    QVERIFY(listener.isListening());
    const ZorSingleInstance::HandOver handed =
        ZorSingleInstance::handOver(socketPath(), {QStringLiteral("-r"), QStringLiteral("secret()")}, zorTestCeiling(1000),
                                    zorTestCeiling(1000), zorTestCeiling(1000));
    QCOMPARE(int(handed.status), int(ZorSingleInstance::HandOver::OtherUser));
    QCOMPARE(handed.listenerUid, static_cast<long long>(ZorOtherUserListener::kUid));
    // A pause: no byte reaches the listener later either.
    zorTestPause(200);
    QVERIFY(!listener.receivedBytes());
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
}

void TestZorSingleInstance::heldMessagesRunOnceOpened_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("leaving"); // the held sender that leaves before open(), or -1
    QTest::addColumn<bool>("handlerBeforeOpen");
    QTest::addColumn<bool>("own"); // the program's own arguments kept too
    for (const bool own : {false, true}) {
        const char *withOwn = own ? ", own arguments" : "";
        QTest::addRow("none held%s", withOwn) << 0 << -1 << true << own;
        QTest::addRow("one%s", withOwn) << 1 << -1 << true << own;
        QTest::addRow("three%s", withOwn) << 3 << -1 << true << own;
        QTest::addRow("three, handler set at open%s", withOwn) << 3 << -1 << false << own;
        QTest::addRow("three, the middle one left%s", withOwn) << 3 << 1 << true << own;
        QTest::addRow("one that left%s", withOwn) << 1 << 0 << true << own;
    }
}

// Held messages are acknowledged at once and answered only after open(),
// each run once, in the order they came; a sender that left still has its
// run; one that comes after open() goes straight on. The program's own
// arguments run first, their verdict to their own receiver, not to a signal.
void TestZorSingleInstance::heldMessagesRunOnceOpened()
{
    QFETCH(int, held);
    QFETCH(int, leaving);
    QFETCH(bool, handlerBeforeOpen);
    QFETCH(bool, own);
    ZorSingleInstance first(socketPath());
    first.holdUntilOpened();
    QVERIFY(first.listen());
    QSignalSpy received(&first, &ZorSingleInstance::sigMessageReceived);
    QStringList ran;
    const auto handler = [&ran](const QStringList &arguments) {
        ran.append(arguments.value(1));
        ZorSecondStartVerdict verdict;
        verdict.output = QStringLiteral("ran ") + arguments.value(1);
        return verdict;
    };
    if (handlerBeforeOpen)
        first.setHandler(handler);

    QStringList told;
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    const auto send = [&](int number) {
        auto sender = std::make_unique<QLocalSocket>();
        sender->connectToServer(socketPath());
        QVERIFY(sender->waitForConnected(zorTestCeiling(2000)));
        sender->write(ZorSingleInstance::encodeMessage({QStringLiteral("-r"), QString::number(number)}) + '\n');
        QLocalSocket *raw = sender.get();
        ZOR_TRY_VERIFY(raw->bytesAvailable() >= 3);
        QCOMPARE(raw->read(3), QByteArray("ok\n"));
        senders.push_back(std::move(sender));
    };
    for (int i = 0; i < held; ++i) {
        send(i);
        if (QTest::currentTestFailed())
            return;
        // The program's own arguments are kept after the first sender came,
        // and still run before it.
        if (own && i == 0)
            first.keepOwn({QStringLiteral("-r"), QStringLiteral("own")}, [&told](const ZorSecondStartVerdict &verdict) {
                told.append(verdict.output);
            });
    }
    if (own && held == 0)
        first.keepOwn({QStringLiteral("-r"), QStringLiteral("own")},
                      [&told](const ZorSecondStartVerdict &verdict) { told.append(verdict.output); });
    if (leaving >= 0)
        senders.at(size_t(leaving))->abort();
    zorTestPause(200);
    QVERIFY2(ran.isEmpty(), qPrintable(ran.join(QLatin1Char(' '))));
    for (const auto &sender : senders)
        QCOMPARE(sender->bytesAvailable(), qint64(0));

    if (!handlerBeforeOpen)
        first.setHandler(handler);
    first.open();
    QStringList inOrder;
    if (own)
        inOrder.append(QStringLiteral("own"));
    for (int i = 0; i < held; ++i)
        inOrder.append(QString::number(i));
    ZOR_TRY_COMPARE(ran, inOrder);
    for (int i = 0; i < held; ++i) {
        if (i == leaving)
            continue;
        QLocalSocket *sender = senders.at(size_t(i)).get();
        ZOR_TRY_VERIFY(sender->canReadLine());
        ZorSecondStartVerdict verdict;
        QVERIFY(ZorSingleInstance::parseVerdict(sender->readLine().trimmed(), &verdict));
        QCOMPARE(verdict.output, QStringLiteral("ran %1").arg(i));
    }

    QCOMPARE(told, own ? QStringList{QStringLiteral("ran own")} : QStringList());
    QCOMPARE(received.count(), held);

    send(held);
    inOrder.append(QString::number(held));
    ZOR_TRY_COMPARE(ran, inOrder);
    zorTestPause(100);
    QCOMPARE(ran, inOrder);
    QCOMPARE(told.size(), own ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestZorSingleInstance)
#include "test_zorsingleinstance.moc"
