#include "zorstartedprogram.h"

#include <QByteArrayList>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tokens of one launch: the program they were given to uses them up at its
// own start. A program started from here with one would claim this
// launch's startup notification or activation.
const char *const kLaunchTokens[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};

bool isLaunchToken(const QByteArray &entry)
{
    const QByteArray name = entry.left(entry.indexOf('='));
    for (const char *token : kLaunchTokens) {
        if (name == token)
            return true;
    }
    return false;
}

struct EnvironmentAtStart
{
    QByteArrayList entries; // "NAME=value", byte for byte, in order
    // The same for process objects: on Unix Qt keeps a system
    // environment's bytes as they are.
    QProcessEnvironment forProcesses;
    QByteArray path; // PATH's bytes; null when it is not set
};

// Read while the libraries load, before main() or any thread could change
// the environment.
EnvironmentAtStart readEnvironment()
{
    EnvironmentAtStart start;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray bytes(*entry);
        if (isLaunchToken(bytes))
            continue;
        start.entries.append(bytes);
        if (start.path.isNull() && bytes.startsWith("PATH="))
            start.path = bytes.mid(5);
    }
    start.forProcesses = QProcessEnvironment::systemEnvironment();
    for (const char *token : kLaunchTokens)
        start.forProcesses.remove(QLatin1String(token));
    return start;
}

const EnvironmentAtStart gEnvironmentAtStart = readEnvironment();

// Where execvp would find the program, searching the PATH of the start;
// empty when nowhere. A name with a slash is a path already.
QByteArray findProgram(const QByteArray &name)
{
    if (name.isEmpty() || name.contains('/'))
        return name;
    QByteArray path = gEnvironmentAtStart.path;
    if (path.isNull()) {
        path.resize(int(confstr(_CS_PATH, nullptr, 0)));
        confstr(_CS_PATH, path.data(), size_t(path.size()));
        path.chop(1);
    }
    for (const QByteArray &folder : path.split(':')) {
        // An empty entry is the working folder.
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + name;
        struct stat status;
        if (stat(candidate.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return QByteArray();
}

std::vector<char *> nullTerminated(const QByteArrayList &list)
{
    std::vector<char *> pointers;
    pointers.reserve(size_t(list.size()) + 1);
    for (const QByteArray &item : list)
        pointers.push_back(const_cast<char *>(item.constData()));
    pointers.push_back(nullptr);
    return pointers;
}

std::function<bool(const QUrl &)> &urlOpenerForTests()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

namespace ZorStartedProgram {

QProcessEnvironment environment()
{
    return gEnvironmentAtStart.forProcesses;
}

void prepare(QProcess &process)
{
    process.setProcessEnvironment(environment());
}

void start(QProcess &process, const QString &program, const QStringList &arguments)
{
    prepare(process);
    const QByteArray found = findProgram(QFile::encodeName(program));
    if (found.isEmpty()) {
        process.start(program, arguments); // fails to start, as the caller expects
        return;
    }
    const QString foundText = QFile::decodeName(found);
    if (QFile::encodeName(foundText) == found) {
        process.start(foundText, arguments);
        return;
    }
    // A folder whose name is not text cannot be given to Qt: env finds the
    // program in the same PATH bytes, which it has from the start, and
    // passes them on untouched (a shell would set PWD). It would take a
    // name with '=' for a variable.
    if (program.contains(QLatin1Char('='))) {
        process.start(program, arguments);
        return;
    }
    process.start(QStringLiteral("/usr/bin/env"), QStringList{QStringLiteral("--"), program} + arguments);
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    const QByteArray name = QFile::encodeName(program);
    const QByteArray found = findProgram(name);
    if (found.isEmpty())
        return false;
    QByteArrayList argumentBytes{name};
    for (const QString &argument : arguments)
        argumentBytes.append(QFile::encodeName(argument));
    const std::vector<char *> argv = nullTerminated(argumentBytes);
    const std::vector<char *> envp = nullTerminated(gEnvironmentAtStart.entries);
    const QByteArray folder = QFile::encodeName(workingFolder);
    // A failed chdir or exec sends its errno; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    // Started by a child that ends at once, so the program is nobody's to
    // wait for. Between fork and exec only async-signal-safe calls.
    const pid_t middle = fork();
    if (middle == 0) {
        close(report[0]);
        setsid();
        // Signals as a program started from a terminal has them: this
        // process ignores SIGPIPE, which exec would pass on.
        struct sigaction byDefault;
        memset(&byDefault, 0, sizeof(byDefault));
        byDefault.sa_handler = SIG_DFL;
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
            sigaction(signalNumber, &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const pid_t program = _Fork();
        if (program == 0 && (folder.isEmpty() || chdir(folder.constData()) == 0))
            execve(found.constData(), argv.data(), envp.data());
        if (program <= 0) {
            const int failure = errno;
            (void)!write(report[1], &failure, sizeof(failure));
        }
        _exit(0);
    }
    close(report[1]);
    int failure = 0;
    ssize_t got = -1;
    if (middle > 0) {
        do {
            got = read(report[0], &failure, sizeof(failure));
        } while (got < 0 && errno == EINTR);
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(report[0]);
    return middle > 0 && got == 0;
}

bool openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (urlOpenerForTests())
        return urlOpenerForTests()(url);
    return startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

void setUrlOpenerForTests(std::function<bool(const QUrl &)> opener)
{
    urlOpenerForTests() = std::move(opener);
}

} // namespace ZorStartedProgram
