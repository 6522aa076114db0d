#pragma once

// A private Xvfb for tests and benchmarks that need a display of their own
// (a size of their choosing, RandR monitors they set up): started with
// -displayfd, stopped by its pid when the object goes (zorStopXServer).

#include "zortesttime.h"

#include <QByteArray>
#include <QElapsedTimer>

#ifdef ZORBEL_XORG_DUMMY_SCRIPT
#include <QList>
#include <QPair>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Ends an X server the test started, by its pid, and reaps it. An X server
// may take SIGTERM as it goes into its wait and sleep on with its end asked
// for (seen idle in epoll_wait with nothing pending; a second SIGTERM ended
// it): so the signal goes again every 200 ms while it runs, and SIGKILL once
// a ceiling on the test time scale has passed.
// Callers: ZorPrivateXvfb, ZorPrivateXorgDummy.
inline void zorStopXServer(pid_t pid)
{
    if (pid <= 0)
        return;
    // Readable once the process has ended.
    const int ended = int(syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0) {
        kill(pid, SIGKILL);
    } else {
        QElapsedTimer waited;
        waited.start();
        pollfd end{ended, POLLIN, 0};
        do
            kill(pid, SIGTERM);
        while (poll(&end, 1, 200) == 0 && waited.elapsed() < zorTestCeiling(10000));
        close(ended);
    }
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

struct ZorPrivateXvfb
{
    pid_t pid = -1;
    QByteArray display; // ":N" once started

    // size: "WIDTHxHEIGHTxDEPTH"; dpi: the resolution the server tells
    // (its -dpi), as a desktop set for a high-resolution screen has it.
    bool start(const char *size, const char *dpi = nullptr)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            // The server ends with the test, even a crashed one, and never
            // holds the test's output open: ctest waits for that to close.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            dup2(fds[1], 3);
            if (dpi)
                execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", size, "-dpi", dpi, "-nolisten", "tcp",
                       "-noreset", "+extension", "RANDR", static_cast<char *>(nullptr));
            else
                execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset",
                       "+extension", "RANDR", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buffer[16] = {};
        const ssize_t n = read(fds[0], buffer, sizeof(buffer) - 1);
        close(fds[0]);
        if (n <= 0)
            return false;
        display = ":" + QByteArray(buffer, int(n)).trimmed();
        return true;
    }

    ZorPrivateXvfb() = default;
    ZorPrivateXvfb(const ZorPrivateXvfb &) = delete;
    ZorPrivateXvfb &operator=(const ZorPrivateXvfb &) = delete;
    ~ZorPrivateXvfb() { zorStopXServer(pid); }
};

#ifdef ZORBEL_XORG_DUMMY_SCRIPT
// A private Xorg with the dummy video driver and two real RandR outputs of
// different sizes, DUMMY0 1920x1080 primary beside DUMMY1 1080x1920 at
// 1920,0 (scripts/xorg-dummy.sh), for monitors of different pixel ratios
// (QT_SCREEN_SCALE_FACTORS gives each output its own). Its configuration
// and log go to a folder of its own; stopped by its pid when the object goes.
// arrange() moves the outputs into one of the desks of layouts().
struct ZorPrivateXorgDummy
{
    // A desk of the two outputs: where each stands on the root (device
    // pixels) and the factors Qt gives them (QT_SCREEN_SCALE_FACTORS).
    struct Layout
    {
        const char *name;    // "1|2": the ratios left to right, "1/2": top to bottom
        QRect landscape;     // DUMMY0, 1920x1080
        QRect portrait;      // DUMMY1, 1080x1920
        qreal portraitRatio; // DUMMY0 is at ratio 1
        QString factors() const { return QStringLiteral("DUMMY0=1;DUMMY1=%1").arg(portraitRatio); }
        QRect root() const { return landscape | portrait; }
    };

    // Side by side and one above the other, the ratio-1 monitor first and
    // the high-ratio one first; "1|2" is the desk start() makes.
    static QList<Layout> layouts()
    {
        const QSize landscape(1920, 1080);
        const QSize portrait(1080, 1920);
        return {
            {"1|2", QRect(QPoint(0, 0), landscape), QRect(QPoint(1920, 0), portrait), 2},
            {"2|1", QRect(QPoint(1080, 0), landscape), QRect(QPoint(0, 0), portrait), 2},
            {"1/2", QRect(QPoint(0, 0), landscape), QRect(QPoint(0, 1080), portrait), 2},
            {"2/1", QRect(QPoint(0, 1920), landscape), QRect(QPoint(0, 0), portrait), 2},
            {"1|1.5", QRect(QPoint(0, 0), landscape), QRect(QPoint(1920, 0), portrait), 1.5},
            {"1.5|1", QRect(QPoint(1080, 0), landscape), QRect(QPoint(0, 0), portrait), 1.5},
        };
    }
    static Layout layout(const QByteArray &name)
    {
        for (const Layout &l : layouts()) {
            if (name == l.name)
                return l;
        }
        qFatal("no dummy desk layout named %s", name.constData());
    }

    pid_t pid = -1;
    QByteArray display; // ":N" once started
    QByteArray folder;  // the configuration and the server's log

    // The outputs where the layout has them and the root just their union;
    // returns once RandR reports that (false when xrandr refused it or the
    // change never showed within the test's ceiling). Start programs under
    // test after it: they read the monitors at their start.
    bool arrange(const Layout &layout)
    {
        const auto position = [](const QRect &r) { return QStringLiteral("%1x%2").arg(r.x()).arg(r.y()); };
        const QSize root = layout.root().size();
        if (xrandr({QStringLiteral("--fb"), QStringLiteral("%1x%2").arg(root.width()).arg(root.height()),
                    QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--pos"),
                    position(layout.landscape), QStringLiteral("--output"), QStringLiteral("DUMMY1"),
                    QStringLiteral("--pos"), position(layout.portrait)})
                .isNull())
            return false;
        return QTest::qWaitFor([&] { return monitors() == QList<QRect>{layout.landscape, layout.portrait}; },
                               zorTestCeiling(10000));
    }

    // The outputs set as a user sets them with xrandr while programs run:
    // DUMMY0 and DUMMY1 at their rectangles (a size other than the output's
    // own becomes a mode of it first), or off where the rectangle is null,
    // on a root of `root`, DUMMY1 the primary when `portraitPrimary`.
    // Returns once RandR lists them so (false when xrandr refused).
    bool set(const QSize &root, const QRect &landscape, const QRect &portrait, bool portraitPrimary = false)
    {
        QStringList arguments{QStringLiteral("--fb"), QStringLiteral("%1x%2").arg(root.width()).arg(root.height())};
        const QList<QPair<QString, QRect>> outputs{{QStringLiteral("DUMMY0"), landscape},
                                                   {QStringLiteral("DUMMY1"), portrait}};
        for (const auto &[output, rect] : outputs) {
            arguments << QStringLiteral("--output") << output;
            if (rect.isNull()) {
                arguments << QStringLiteral("--off");
                continue;
            }
            const QString mode = QStringLiteral("%1x%2").arg(rect.width()).arg(rect.height());
            addMode(output, rect.size());
            arguments << QStringLiteral("--mode") << mode << QStringLiteral("--pos")
                      << QStringLiteral("%1x%2").arg(rect.x()).arg(rect.y());
            if ((output == QLatin1String("DUMMY1")) == portraitPrimary)
                arguments << QStringLiteral("--primary");
        }
        if (xrandr(arguments).isNull())
            return false;
        return QTest::qWaitFor(
            [&] { return monitors() == QList<QRect>{landscape, portrait} && primaryIsPortrait() == portraitPrimary; },
            zorTestCeiling(10000));
    }

    // Whether RandR lists DUMMY1 as the primary monitor.
    bool primaryIsPortrait() const
    {
        return xrandr({QStringLiteral("--listmonitors")}).contains("*DUMMY1");
    }

    // DUMMY0's and DUMMY1's rectangles as RandR lists its monitors now.
    QList<QRect> monitors() const
    {
        QList<QRect> found{QRect(), QRect()};
        static const QRegularExpression line(QStringLiteral("DUMMY(\\d) (\\d+)/\\d+x(\\d+)/\\d+\\+(\\d+)\\+(\\d+)"));
        auto match = line.globalMatch(QString::fromLatin1(xrandr({QStringLiteral("--listmonitors")})));
        while (match.hasNext()) {
            const QRegularExpressionMatch m = match.next();
            const int output = m.captured(1).toInt();
            if (output < 2)
                found[output] = QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(),
                                      m.captured(3).toInt());
        }
        return found;
    }

    bool start()
    {
        char pattern[] = "/tmp/zorbel-xorg-dummy.XXXXXX";
        if (!mkdtemp(pattern))
            return false;
        folder = pattern;
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            dup2(fds[1], 3);
            execl("/bin/bash", "bash", ZORBEL_XORG_DUMMY_SCRIPT, folder.constData(), "3", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buffer[16] = {};
        const ssize_t n = read(fds[0], buffer, sizeof(buffer) - 1);
        close(fds[0]);
        if (n <= 0)
            return false;
        display = ":" + QByteArray(buffer, int(n)).trimmed();
        return true;
    }

    ZorPrivateXorgDummy() = default;
    ZorPrivateXorgDummy(const ZorPrivateXorgDummy &) = delete;
    ZorPrivateXorgDummy &operator=(const ZorPrivateXorgDummy &) = delete;
    ~ZorPrivateXorgDummy()
    {
        zorStopXServer(pid);
        if (!folder.isEmpty()) {
            for (const char *file : {"/xorg-dummy.conf", "/xorg-dummy.log", "/xorg-dummy.log.old"})
                unlink((folder + file).constData());
            rmdir((folder + "/xorg.conf.d").constData());
            rmdir(folder.constData());
        }
    }

private:
    // A mode of `size` for the output, made once (a CVT-like timing the
    // dummy driver takes at any size); the outputs' own modes are there.
    void addMode(const QString &output, const QSize &size) const
    {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        if (xrandr({QStringLiteral("--query")}).contains(QStringLiteral("   %1 ").arg(name).toLatin1()))
            return;
        const int htotal = size.width() + 160;
        const int vtotal = size.height() + 30;
        const double clock = htotal * vtotal * 60.0 / 1e6;
        xrandr({QStringLiteral("--newmode"), name, QString::number(clock, 'f', 2), QString::number(size.width()),
                QString::number(size.width() + 48), QString::number(size.width() + 80), QString::number(htotal),
                QString::number(size.height()), QString::number(size.height() + 3),
                QString::number(size.height() + 8), QString::number(vtotal)});
        xrandr({QStringLiteral("--addmode"), output, name});
    }

    // xrandr's output on this server; null when it failed.
    QByteArray xrandr(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("xrandr"), arguments);
        if (!process.waitForFinished(zorTestCeiling(10000))) {
            process.kill();
            process.waitForFinished();
            return QByteArray();
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QByteArray();
        const QByteArray out = process.readAllStandardOutput();
        return out.isNull() ? QByteArray("") : out;
    }
};
#endif

// QTEST_MAIN for a widget test whose code reads the X display's window stack
// (the capture selection's window finder): the test gets a display of its
// own, so windows other tests map meanwhile never turn up in its results.
// It also leaves the session bus, whose accessibility bus would still show
// other tests' elements at screen points, so the finder sees windows only.
#define ZOR_TEST_MAIN_ON_PRIVATE_DISPLAY(TestObject)                                                                    \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        ZorPrivateXvfb xvfb;                                                                                           \
        if (!xvfb.start("1280x800x24")) {                                                                              \
            qWarning("could not start a private Xvfb");                                                                \
            return 1;                                                                                                  \
        }                                                                                                              \
        qputenv("DISPLAY", xvfb.display);                                                                              \
        qunsetenv("AT_SPI_BUS_ADDRESS");                                                                               \
        /* An unset address would make libdbus autolaunch a bus (and an     */                                         \
        /* accessibility bus) for the private display, left running after. */                                         \
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorbel-test-no-session-bus");                      \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
