#pragma once

// Runs a short helper program (xdotool, xclip, xprop, tesseract ...) to its
// end and hands back what it wrote, without copying the test's memory: the
// child is made by posix_spawn, which shares the caller's memory until the
// exec instead of copying its page tables as fork (and so QProcess) does. A
// test holding a few hundred megabytes of screen grabs spent most of its own
// CPU time forking its helpers.
//
// Contract:
// - The program is looked up on PATH as QProcess does; the child gets the
//   caller's environment with each of `environment` ("NAME=value") put over
//   it, standard input from /dev/null and standard error thrown away.
// - It returns everything the program wrote to standard output until it
//   ended; `finished` tells whether it ended within the scaled ceiling (then
//   `exitCode` is its exit status, or -1 when a signal ended it). At the
//   ceiling it is killed (SIGKILL), reaped and `finished` is false.
// - It returns when the program itself ends, even when a process it left
//   behind still holds the output open (xclip -i serving the clipboard).
// - A program that cannot be started gives started false, finished false
//   and no output; nothing of the caller is changed either way.
//
// Header only, as the desktop helpers that use it, so benchmarks that drive
// the display need no test library.
//
// Callers: ZorCaptureDesktop::run (zorcapturedesktop_x11.h), which every
// end-to-end test that drives the display with helper programs goes
// through, and the Tesseract readings polled in waits (sizeLabelRect there,
// the device pixel test's toolbar words). tests/harness/test_zorrunhelper.cpp
// tests it.

#include "zortesttime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

struct ZorHelperRun
{
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    bool succeeded() const { return finished && exitCode == 0; }
};

extern char **environ;

namespace ZorRunHelperDetail {

// The environment with each "NAME=value" of `over` replacing its NAME.
inline std::vector<std::string> environmentWith(const QList<QByteArray> &over)
{
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray current(*entry);
        const QByteArray name = current.left(current.indexOf('=') + 1);
        bool replaced = false;
        for (const QByteArray &value : over)
            replaced = replaced || value.startsWith(name);
        if (!replaced)
            result.emplace_back(*entry);
    }
    for (const QByteArray &value : over)
        result.emplace_back(value.constData(), size_t(value.size()));
    return result;
}

// Whether the child has ended, reaped then; its exit code in `code`.
inline bool reaped(pid_t pid, bool block, int *code)
{
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid)
        return false;
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

} // namespace ZorRunHelperDetail

inline ZorHelperRun zorRunHelper(const QString &program, const QStringList &arguments,
                                 const QList<QByteArray> &environment, int ceilingMs)
{
    using namespace ZorRunHelperDetail;
    ZorHelperRun result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    const QByteArray file = program.toLocal8Bit();
    std::vector<QByteArray> words{file};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Signals the test blocks or ignores stay the program's defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, file.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        return result;
    }
    result.started = true;

    // The child's end shows on a pidfd; on a kernel without them the wait
    // looks every few milliseconds.
    const int ended = int(syscall(SYS_pidfd_open, pid, 0));
    QElapsedTimer timer;
    timer.start();
    const qint64 ceiling = zorTestCeiling(ceilingMs);
    bool reading = true;
    char buffer[65536];
    while (true) {
        if (reaped(pid, false, &result.exitCode)) {
            result.finished = true;
            break;
        }
        const qint64 left = ceiling - timer.elapsed();
        if (left <= 0)
            break;
        pollfd fds[2] = {{reading ? out[0] : -1, POLLIN, 0}, {ended, POLLIN, 0}};
        const int wait = ended >= 0 ? int(left) : int(std::min<qint64>(left, 5));
        if (poll(fds, ended >= 0 ? 2 : 1, wait) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                result.output.append(buffer, int(n));
            else if (n == 0 || errno != EINTR)
                reading = false;
        }
    }
    if (!result.finished) {
        kill(pid, SIGKILL);
        reaped(pid, true, &result.exitCode);
        result.exitCode = -1;
    }
    // What the program wrote before it ended; a process it left behind may
    // hold the pipe open, so only what is there now.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    ssize_t n;
    while (reading && (n = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, int(n));
    close(out[0]);
    if (ended >= 0)
        close(ended);
    return result;
}
