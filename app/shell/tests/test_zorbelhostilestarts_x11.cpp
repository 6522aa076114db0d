// Second starts in odd but real surroundings, against the real program: an
// answer far over the channel's size, a first instance that closes without
// a verdict, runtime folders too long for a plain socket name, the running
// program's display spelled another way, a DISPLAY that names no display,
// two starts taking over a dead socket at once, a script pinning a GIF of
// a few bytes that names a huge canvas. Each start says what happened, and
// the running program goes on answering.

#include "zorcapturedesktop_x11.h"
#include "zorcurtlistener.h"
#include "zorhostilegif.h"
#include "zorsingleinstance.h"
#include "zortesttime.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>

using namespace ZorCaptureDesktop;

namespace {

struct Ended
{
    int exitCode = -1; // -1: crashed, or killed after the wait
    QByteArray output;
    QString errors;
};

// A start with arguments; the test's event loop runs while it waits, so a
// listener of the test's own is heard meanwhile.
Ended startWith(const QProcessEnvironment &environment, const QStringList &arguments, int waitMs = 20000)
{
    Ended ended;
    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral(ZORBEL_PROGRAM), arguments);
    if (!start.waitForStarted(zorTestCeiling(5000)))
        return ended;
    // With the test's events running: the program may be talking to it.
    if (!QTest::qWaitFor([&] { return start.state() == QProcess::NotRunning; }, zorTestCeiling(waitMs))) {
        start.kill();
        start.waitForFinished(zorTestCeiling(5000));
        ended.errors = QStringLiteral("(did not end) ");
    } else if (start.exitStatus() == QProcess::NormalExit) {
        ended.exitCode = start.exitCode();
    }
    ended.output = start.readAllStandardOutput();
    ended.errors += QString::fromLocal8Bit(start.readAllStandardError());
    return ended;
}

QString told(const Ended &ended)
{
    return QStringLiteral("exit %1, %2 bytes out: %3").arg(ended.exitCode).arg(ended.output.size()).arg(ended.errors.left(600));
}

// The number of the test's display (":13" gives "13").
QString displayNumber()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    return display.mid(display.lastIndexOf(QLatin1Char(':')) + 1).section(QLatin1Char('.'), 0, 0);
}

// A folder under `base` whose path is `length` characters long.
QString folderOfLength(const QString &base, int length)
{
    const int name = length - int(base.size()) - 1;
    if (name < 1)
        return QString();
    const QString folder = base + QLatin1Char('/') + QString(name, QLatin1Char('r'));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// The instance socket a start with this runtime folder looks for.
QString socketIn(const QString &runtime)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString path = ZorSingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    return path;
}

// A socket file left behind by a program that died without removing it.
bool leaveDeadSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// Whether the process has `path` open.
bool holdsOpen(qint64 pid, const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;
    QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (fds.hasNext())
        if (QFileInfo(fds.next()).symLinkTarget() == target)
            return true;
    return false;
}

} // namespace

class TestZorbelHostileStarts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void largeAnswers_data();
    void largeAnswers();
    void firstInstanceEndsWithoutAVerdict_data();
    void firstInstanceEndsWithoutAVerdict();
    void longRuntimeFolder_data();
    void longRuntimeFolder();
    void sameDisplaySpelledAnotherWay_data();
    void sameDisplaySpelledAnotherWay();
    void displayThatNamesNoDisplay_data();
    void displayThatNamesNoDisplay();
    void twoStartsTakeOverADeadSocket();
    void hostileGifPinnedByAScript_data();
    void hostileGifPinnedByAScript();

private:
    // The running program answers a plain command at once.
    void verifyStillAnswers();

    QByteArray m_display;
    RunningZorbel m_zorbel;
};

void TestZorbelHostileStarts::initTestCase()
{
    m_display = qgetenv("DISPLAY");
    QVERIFY(!m_display.isEmpty());
    QVERIFY(m_zorbel.start(m_display));
    QVERIFY2(m_zorbel.waitUntilReady(), qPrintable(m_zorbel.log()));
}

void TestZorbelHostileStarts::verifyStillAnswers()
{
    QVERIFY2(m_zorbel.isRunning(), qPrintable(m_zorbel.log()));
    const Ended next = startWith(m_zorbel.environment(), {QStringLiteral("-r"), QStringLiteral("1+1")});
    QVERIFY2(next.exitCode == 0, qPrintable(told(next)));
    QCOMPARE(next.output, QByteArray("2\n"));
}

void TestZorbelHostileStarts::largeAnswers_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("outputStart");
    QTest::addColumn<QString>("errorsStart");
    QTest::newRow("a value of 1 MiB") << "'x'.repeat(1048576)" << 0 << QByteArray("xxxxxxxx") << QString();
    QTest::newRow("1 MiB of console lines")
        << "for (var i = 0; i < 16384; ++i) console.log('\\u001b' + 'z'.repeat(63))" << 0 << QByteArray("\\x1bzzz")
        << QString();
    QTest::newRow("an error of 1 MiB") << "throw new Error('y'.repeat(1048576))" << 1 << QByteArray()
                                       << "Zorbel: script error, line 1: Error: yyyy";
}

// The script's own outcome, its output cut to the channel's size and a line
// on standard error saying so.
void TestZorbelHostileStarts::largeAnswers()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, outputStart);
    QFETCH(QString, errorsStart);
    const Ended ended = startWith(m_zorbel.environment(), {QStringLiteral("-r"), script});
    QVERIFY2(ended.exitCode == exitCode, qPrintable(told(ended)));
    QVERIFY2(ended.output.startsWith(outputStart), qPrintable(told(ended)));
    QVERIFY2(ended.output.size() <= ZorSingleInstance::kMaxMessageBytes * 4, qPrintable(told(ended)));
    QVERIFY2(ended.errors.startsWith(errorsStart), qPrintable(told(ended)));
    QVERIFY2(ended.errors.contains(QStringLiteral("Zorbel: the answer was cut to its first")), qPrintable(told(ended)));
    QVERIFY2(!ended.errors.contains(QStringLiteral("still at the script")), qPrintable(told(ended)));
    verifyStillAnswers();
}

void TestZorbelHostileStarts::firstInstanceEndsWithoutAVerdict_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("closes after the acknowledgement") << QByteArray("ok\n");
    QTest::newRow("closes in the middle of its verdict") << QByteArray("ok\n{\"error\":\"\",\"out");
}

// A first instance that acknowledges and then closes (it died, or quit
// without answering): the start fails and says so.
void TestZorbelHostileStarts::firstInstanceEndsWithoutAVerdict()
{
    QFETCH(QByteArray, reply);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const ZorCurtListener first(socketIn(runtime.path()), reply);
    QVERIFY(first.isListening());
    QProcessEnvironment environment = m_zorbel.environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const Ended ended = startWith(environment, {QStringLiteral("-r"), QStringLiteral("40 + 2")});
    QVERIFY2(ended.exitCode == 1, qPrintable(told(ended)));
    QVERIFY2(ended.errors.startsWith(QStringLiteral("Zorbel: the running Zorbel ended without answering")),
             qPrintable(told(ended)));
    verifyStillAnswers();
}

void TestZorbelHostileStarts::longRuntimeFolder_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("95 characters") << 95;
    QTest::newRow("120 characters") << 120;
}

// A runtime folder that leaves no room for the plain socket name: the
// program starts, and a later start hands over to it.
void TestZorbelHostileStarts::longRuntimeFolder()
{
    QFETCH(int, length);
    QTemporaryDir base(QStringLiteral("/tmp/zr-XXXXXX"));
    QVERIFY(base.isValid());
    const QString runtime = folderOfLength(base.path(), length);
    QCOMPARE(runtime.size(), length);
    RunningZorbel program;
    program.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QVERIFY(program.start(m_display));
    QVERIFY2(program.waitUntilReady(20000) && program.isRunning(), qPrintable(program.log()));
    const Ended ended = startWith(program.environment(), {QStringLiteral("-r"), QStringLiteral("40 + 2")});
    QVERIFY2(ended.exitCode == 0, qPrintable(told(ended)));
    QCOMPARE(ended.output, QByteArray("42\n"));
    QVERIFY(program.isRunning());
}

void TestZorbelHostileStarts::sameDisplaySpelledAnotherWay_data()
{
    QTest::addColumn<QString>("display");
    const QString number = displayNumber();
    QTest::newRow("unix:N") << QStringLiteral("unix:") + number;
    QTest::newRow("a leading zero") << QStringLiteral(":0") + number;
    QTest::newRow("unix:N.0") << QStringLiteral("unix:%1.0").arg(number);
    QTest::newRow("unix/:N") << QStringLiteral("unix/:") + number;
}

// One display is one display however DISPLAY spells it: the start hands
// over to the program running there.
void TestZorbelHostileStarts::sameDisplaySpelledAnotherWay()
{
    QFETCH(QString, display);
    QProcessEnvironment environment = m_zorbel.environment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    const Ended ended = startWith(environment, {QStringLiteral("-r"), QStringLiteral("40 + 2")}, 10000);
    QVERIFY2(ended.exitCode == 0, qPrintable(told(ended)));
    QCOMPARE(ended.output, QByteArray("42\n"));
    verifyStillAnswers();
}

void TestZorbelHostileStarts::displayThatNamesNoDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("errors");
    QTest::newRow("no colon") << "garbage" << "Zorbel: DISPLAY \"garbage\" is not a display name";
    QTest::newRow("no number") << "host:" << "Zorbel: DISPLAY \"host:\" is not a display name";
    QTest::newRow("letters for the screen") << ":0.x" << "Zorbel: DISPLAY \":0.x\" is not a display name";
    QTest::newRow("nobody there") << ":4093" << "Zorbel: cannot connect to the X display :4093";
}

// A DISPLAY that names no display, or one nobody serves: a clear line and
// exit code 1, not an abort.
void TestZorbelHostileStarts::displayThatNamesNoDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, errors);
    QProcessEnvironment environment = m_zorbel.environment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    const Ended ended = startWith(environment, {}, 10000);
    QVERIFY2(ended.exitCode == 1, qPrintable(told(ended)));
    QVERIFY2(ended.errors.contains(errors), qPrintable(told(ended)));
    verifyStillAnswers();
}

// Two starts after a crash: this test's instance has found the socket dead
// and is about to take it over when a program starts and comes to take it
// over too. Only the dead socket is removed: one listener at the end, and
// the program hands over to it and ends rather than running unreachable.
void TestZorbelHostileStarts::twoStartsTakeOverADeadSocket()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QString path = socketIn(runtime.path());
    QVERIFY(leaveDeadSocket(path));
    RunningZorbel rival;
    rival.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    ZorSingleInstance first(path);
    bool rivalAtTheLock = false;
    first.setBeforeTakeOverHook([&] {
        QVERIFY(rival.start(m_display));
        // The take-over is one locked step: the rival waits at the lock this
        // instance holds, for a while only, so the instance goes on as soon
        // as the rival is there.
        rivalAtTheLock = zorWaitFor([&] { return !rival.isRunning() || holdsOpen(rival.processId(), path + ".lock"); },
                                    20000, QStringLiteral("the rival opening the socket's lock"));
    });
    QSignalSpy handedOver(&first, &ZorSingleInstance::sigMessageReceived);
    const bool listening = first.listen();
    (void)QTest::qWaitFor([&] { return !rival.isRunning(); }, zorTestCeiling(20000));
    QVERIFY2(rivalAtTheLock, qPrintable(rival.log()));
    QVERIFY2(listening, "the first start lost");
    QVERIFY2(!rival.isRunning(), qPrintable(QStringLiteral("a second program runs, unreachable: ") + rival.log()));
    QVERIFY2(handedOver.count() == 1, qPrintable(QStringLiteral("%1 hand-overs: ").arg(handedOver.count()) + rival.log()));
    QVERIFY(first.isListening());
}

// A field of the program's /proc status, in KiB.
static qint64 statusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s*(\\d+)"));
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

void TestZorbelHostileStarts::hostileGifPinnedByAScript_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("frames");
    QTest::newRow("a screen of 100 Mpx, first frame 1x1") << QSize(10001, 10000) << 2;
    QTest::newRow("many frames of 16 Mpx") << QSize(4096, 4096) << 200;
}

// Refused with a message: the program's peak memory stays where it was,
// and the program answers on.
void TestZorbelHostileStarts::hostileGifPinnedByAScript()
{
    QFETCH(QSize, screen);
    QFETCH(int, frames);
    QTemporaryDir dir;
    QFile gif(dir.filePath(QStringLiteral("hostile.gif")));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write(ZorHostileGif::write(screen, frames));
    gif.close();
    qInfo("%s: %lld bytes", QTest::currentDataTag(), gif.size());
    const qint64 peakBefore = statusKiB(m_zorbel.processId(), "VmHWM");
    const Ended ended = startWith(m_zorbel.environment(),
                                  {QStringLiteral("-r"), QStringLiteral("zorbel.pinFromFiles(['%1'])").arg(gif.fileName())});
    QVERIFY2(ended.exitCode == 0, qPrintable(told(ended)));
    // The peak is read once the program has refused the picture.
    ZOR_TRY_VERIFY2(m_zorbel.log(-1).contains(QStringLiteral("Dynamic media too large")), qPrintable(m_zorbel.log()));
    const qint64 grownMiB = (statusKiB(m_zorbel.processId(), "VmHWM") - peakBefore) / 1024;
    qInfo("the program's peak grew by %lld MiB", grownMiB);
    QVERIFY2(grownMiB < 150, qPrintable(QStringLiteral("the peak grew by %1 MiB").arg(grownMiB)));
    verifyStillAnswers();
}

QTEST_GUILESS_MAIN(TestZorbelHostileStarts)
#include "test_zorbelhostilestarts_x11.moc"
