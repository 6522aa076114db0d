// The capture hot key pressed again while a capture is coming up or up, as
// a user drives the running Zorbel: on Xorg's dummy driver with two real
// RandR outputs (a capture window on each monitor) and on one screen; the
// second press from 0 to 300 ms after the first, also right after Escape
// closed the capture before, and with the program's processor shared with
// busy neighbours. One capture opens, with every window it needs and the
// keyboard; a selection drawn and moved by a drag inside it, Escape closes
// it: no capture window stays mapped after it; also when Escape comes right
// after the move's release and the program reads the two in one go (stopped
// through them). Rows of one desk share one server and one program.
#include "zorcapturedesktop_x11.h"
#include "zorpatterndesk_x11.h"
#include "zorprocesspause.h"
#include "zortesttime.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZorCaptureDesktop;

namespace {

// On the first monitor of every desk, and where a drag inside it takes it.
const QRect kSelection(QPoint(301, 251), QSize(400, 300));
const QPoint kMove(120, 60);

const QLatin1String kDisplayed("Screenshot response finished success=true detail=screenshot window displayed");

// Processes that keep one core busy, the program's own, so that it runs
// as on a loaded machine without loading the others; stopped by pid.
class CoreLoad
{
public:
    explicit CoreLoad(int core, int processes)
    {
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(core, &one);
                sched_setaffinity(0, sizeof one, &one);
                for (volatile unsigned long n = 0;; n = n + 1) {
                }
            }
            if (pid > 0)
                m_pids.append(pid);
        }
    }
    ~CoreLoad()
    {
        for (const pid_t pid : qAsConst(m_pids)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    QList<pid_t> m_pids;
};

// The last core this test may run on: the program and its load share it.
int sharedCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    for (int core = CPU_SETSIZE - 1; core >= 0; --core) {
        if (CPU_ISSET(core, &set))
            return core;
    }
    return 0;
}

struct Desk : ZorPatternDesk::Desk
{
    // "one screen", or a layout of the dummy desk.
    bool start(const QByteArray &name, QString *why)
    {
        // On the core its load rows share with busy neighbours.
        zorbel.setProgram(QStringLiteral("taskset"),
                          {QStringLiteral("-c"), QString::number(sharedCore()), QStringLiteral(ZORBEL_PROGRAM)});
        const QByteArray config = R"({"Screenshot.showShortCutTips": {"v": false, "t": 1700000000}})";
        return ZorPatternDesk::Desk::start(name == "one screen" ? QByteArray("scale=1") : name, config, why);
    }

    int captureWindows() const { return xorg ? 2 : 1; }

    // Keys in one xdotool run, "sleep" between them as xdotool takes it.
    void keys(const QStringList &steps) const { run(display, QStringLiteral("xdotool"), steps); }

    int displayedCaptures() const { return zorbel.log(-1).count(kDisplayed); }

    // A capture is up: its windows mapped, every command it was given
    // answered, and the keyboard held (the capture's grab).
    bool captureUp(int windows) const
    {
        const QString log = zorbel.log(-1);
        return desktop->overlayWindows().size() == windows
            && log.count(QLatin1String("Screenshot response started"))
                   == log.count(QLatin1String("Screenshot response finished"))
            && keyboardHeld();
    }

    // Whether some client holds the keyboard: a grab of it is refused.
    bool keyboardHeld() const
    {
        xcb_connection_t *c = desktop->connection();
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        Reply<xcb_grab_keyboard_reply_t> grab(
            xcb_grab_keyboard_reply(c,
                                    xcb_grab_keyboard(c, 0, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            xcb_flush(c);
            return false;
        }
        return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

    // The program's log from here on goes into state().
    void markLog() { logStart = zorbel.log(-1).size(); }

    // A row's failure: what went wrong, the capture's windows and its log.
    QByteArray failure(const QString &what) const { return (what + QStringLiteral("; ") + state()).toLocal8Bit(); }

    QString state() const
    {
        QStringList windows;
        for (const QRect &r : desktop->overlayWindows())
            windows << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
        QDir().mkpath(artifacts);
        const QString row = ZorPatternDesk::fileStem(QTest::currentDataTag());
        const QString path = QDir(artifacts).filePath(QStringLiteral("capture_hotkeyrepeat_%1.log").arg(row));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(zorbel.log(-1).mid(logStart).toUtf8());
        return QStringLiteral("capture windows mapped: [%1]; the program's log of the row in %2")
            .arg(windows.join(QStringLiteral("; ")), path);
    }

    int logStart = 0;
};

QStringList pressAgainAfter(int gapMs)
{
    return {QStringLiteral("key"), QStringLiteral("super+1"), QStringLiteral("sleep"),
            QString::number(gapMs / 1000.0, 'f', 3), QStringLiteral("key"), QStringLiteral("super+1")};
}

} // namespace

class TestCaptureHotKeyRepeatX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void cleanupTestCase() { m_desks.reset(); }
    void hotKeyAgainOpensOneCaptureThatEscapeCloses_data();
    void hotKeyAgainOpensOneCaptureThatEscapeCloses();
    void escapeRightAfterAMoveCloses_data();
    void escapeRightAfterAMoveCloses();

private:
    Desk *desk(const QByteArray &name);
    Desk *beginRow(const QByteArray &deskName);

    ZorPatternDesk::SharedDesk<Desk> m_desks;
};

Desk *TestCaptureHotKeyRepeatX11::desk(const QByteArray &name)
{
    return m_desks.get(name);
}

// A row begins on its desk with no capture open and the pointer on the
// first monitor; the program's log from here on is the row's. Null, the
// row failed or skipped, when there is no such desk.
Desk *TestCaptureHotKeyRepeatX11::beginRow(const QByteArray &deskName)
{
    Desk *d = desk(deskName);
    if (!d)
        return nullptr;
    if (!d->desktop->overlayWindows().isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("a capture is open before the row; ") + d->state()), __FILE__, __LINE__);
        return nullptr;
    }
    run(d->display, QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("500")});
    d->markLog();
    return d;
}

// A row that failed may leave its capture open: the next row starts afresh.
void TestCaptureHotKeyRepeatX11::cleanup()
{
    m_desks.forgetAfterFailure();
}

void TestCaptureHotKeyRepeatX11::hotKeyAgainOpensOneCaptureThatEscapeCloses_data()
{
    QTest::addColumn<QByteArray>("deskName");
    // Between the two presses.
    QTest::addColumn<int>("gapMs");
    // The first press right after Escape closed a capture.
    QTest::addColumn<bool>("afterEscape");
    // Busy neighbours on the program's core.
    QTest::addColumn<int>("load");
    for (const char *name : {"1|2", "1/2", "one screen"}) {
        for (const int load : {0, 3}) {
            for (const bool afterEscape : {false, true}) {
                for (const int gap : {0, 50, 150, 300}) {
                    QTest::addRow("%s, %d ms%s%s", name, gap, afterEscape ? ", after Escape" : "",
                                  load ? ", loaded" : "")
                        << QByteArray(name) << gap << afterEscape << load;
                }
            }
        }
    }
}

void TestCaptureHotKeyRepeatX11::hotKeyAgainOpensOneCaptureThatEscapeCloses()
{
    QFETCH(QByteArray, deskName);
    QFETCH(int, gapMs);
    QFETCH(bool, afterEscape);
    QFETCH(int, load);
    Desk *d = beginRow(deskName);
    if (!d)
        return;
    const int windows = d->captureWindows();
    CoreLoad busy(sharedCore(), load);
    const auto fail = [&](const QString &what) { return d->failure(what); };
    const auto comesUp = [&] { return waitFor([&] { return d->captureUp(windows); }, kZorTestWaitMs); };
    const auto closes = [&] { return waitFor([&] { return d->desktop->overlayWindows().isEmpty(); }, kZorTestWaitMs); };
    const int before = d->displayedCaptures();
    if (afterEscape) {
        if (openCaptureByHotKey(d->display, *d->desktop, windows).size() != windows || !comesUp())
            QFAIL(fail(QStringLiteral("the first capture never came up")).constData());
        d->keys({QStringLiteral("key"), QStringLiteral("Escape")});
        if (!closes())
            QFAIL(fail(QStringLiteral("Escape did not close the first capture")).constData());
    }
    const int expected = d->displayedCaptures() - before + 1;
    d->keys(pressAgainAfter(gapMs));
    QElapsedTimer sincePressed;
    sincePressed.start();
    if (!comesUp())
        QFAIL(fail(QStringLiteral("the capture never came up with its %1 windows and the keyboard").arg(windows)).constData());
    // A selection drawn and moved by a drag inside it, as a user adjusts it:
    // the program has handled the second press's key events before the
    // drag's, and the capture stays up through them.
    if (!selectAreaInCapture(d->display, *d->desktop, kSelection))
        QFAIL(fail(QStringLiteral("no selection with its actions bar")).constData());
    dragWithMouse(d->display, kSelection.center(), kSelection.center() + kMove);
    if (!waitFor([&] { return actionsBarShownBelow(*d->desktop, kSelection.translated(kMove)); }, kZorTestWaitMs))
        QFAIL(fail(QStringLiteral("the moved selection has no actions bar")).constData());
    if (!d->captureUp(windows))
        QFAIL(fail(QStringLiteral("the capture did not stay up")).constData());
    d->keys({QStringLiteral("key"), QStringLiteral("Escape")});
    QElapsedTimer sinceEscape;
    sinceEscape.start();
    if (!closes())
        QFAIL(fail(QStringLiteral("Escape did not close the capture")).constData());
    // Nothing else comes of the second press within 700 ms of it, nothing
    // of the capture comes back within 500 ms of Escape: one wait for both
    // (on the test time scale), the row's steps since the press counted in.
    const auto left = [](const QElapsedTimer &since, int ms) {
        return std::max(0, ms - int(std::floor(since.elapsed() / zorTestTimeScale())));
    };
    zorTestPause(std::max(left(sincePressed, 700), left(sinceEscape, 500)));
    const int displayed = d->displayedCaptures() - before;
    if (displayed != expected)
        QFAIL(fail(QStringLiteral("%1 captures displayed, %2 expected").arg(displayed).arg(expected)).constData());
    if (!d->desktop->overlayWindows().isEmpty())
        QFAIL(fail(QStringLiteral("a capture window came back after Escape")).constData());
    QVERIFY(d->zorbel.isRunning());
}

void TestCaptureHotKeyRepeatX11::escapeRightAfterAMoveCloses_data()
{
    QTest::addColumn<QByteArray>("deskName");
    // The program stopped through the move and Escape, so that it reads
    // them in one go, as a busy machine lets it.
    QTest::addColumn<bool>("stalled");
    for (const char *name : {"1|2", "1/2", "one screen"}) {
        for (const bool stalled : {true, false})
            QTest::addRow("%s, %s", name, stalled ? "stalled" : "at once") << QByteArray(name) << stalled;
    }
}

// The press that moves the selection leaves the canvas a focus of no edit
// until the capture takes it back: Escape right after the release, the two
// handled at once, still closes the capture.
void TestCaptureHotKeyRepeatX11::escapeRightAfterAMoveCloses()
{
    QFETCH(QByteArray, deskName);
    QFETCH(bool, stalled);
    Desk *d = beginRow(deskName);
    if (!d)
        return;
    const int windows = d->captureWindows();
    const auto fail = [&](const QString &what) { return d->failure(what); };
    d->keys(pressAgainAfter(150));
    if (!waitFor([&] { return d->captureUp(windows); }, kZorTestWaitMs))
        QFAIL(fail(QStringLiteral("the capture never came up with its %1 windows and the keyboard").arg(windows)).constData());
    if (!selectAreaInCapture(d->display, *d->desktop, kSelection))
        QFAIL(fail(QStringLiteral("no selection with its actions bar")).constData());
    {
        std::unique_ptr<ProcessPause> pause;
        if (stalled) {
            pause = std::make_unique<ProcessPause>(d->zorbel.processId());
            QVERIFY(pause->stopped());
        }
        dragWithMouse(d->display, kSelection.center(), kSelection.center() + kMove);
        d->keys({QStringLiteral("key"), QStringLiteral("Escape")});
    }
    if (!waitFor([&] { return d->desktop->overlayWindows().isEmpty(); }, kZorTestWaitMs))
        QFAIL(fail(QStringLiteral("Escape right after the move did not close the capture")).constData());
    QVERIFY(d->zorbel.isRunning());
}

QTEST_GUILESS_MAIN(TestCaptureHotKeyRepeatX11)
#include "test_capture_hotkeyrepeat_x11.moc"
