#pragma once

// A private Xvfb for tests and benchmarks that need a display of their own
// (a size of their choosing, RandR monitors they set up): started with
// -displayfd, stopped by its pid when the object goes.

#include <QByteArray>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    ~ZorPrivateXvfb()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

#ifdef ZORBEL_XORG_DUMMY_SCRIPT
// A private Xorg with the dummy video driver and two real RandR outputs of
// different sizes, DUMMY0 1920x1080 primary beside DUMMY1 1080x1920 at
// 1920,0 (scripts/xorg-dummy.sh), for monitors of different pixel ratios
// (QT_SCREEN_SCALE_FACTORS gives each output its own). Its configuration
// and log go to a folder of its own; stopped by its pid when the object goes.
struct ZorPrivateXorgDummy
{
    pid_t pid = -1;
    QByteArray display; // ":N" once started
    QByteArray folder;  // the configuration and the server's log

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
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!folder.isEmpty()) {
            for (const char *file : {"/xorg-dummy.conf", "/xorg-dummy.log", "/xorg-dummy.log.old"})
                unlink((folder + file).constData());
            rmdir((folder + "/xorg.conf.d").constData());
            rmdir(folder.constData());
        }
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
