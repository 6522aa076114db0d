// Linked into every test program: when one dies of a fatal signal, gdb
// prints every thread's stack to stderr before the program ends as it
// would have. A crash seen once in a long parallel run then leaves its
// place behind instead of a bare "SEGFAULT".
//
// ZORBEL_TEST_NO_CRASH_STACKS=1 leaves the signals alone (a test that
// expects to die, or a run under a debugger).

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Only async-signal-safe calls from here on.
void writeText(const char *text)
{
    const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

void formatNumber(long value, char *out, size_t size)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof(digits));
    size_t i = 0;
    for (; i < count && i + 1 < size; ++i)
        out[i] = digits[count - 1 - i];
    out[i] = '\0';
}

void printStacksAndDie(int signalNumber)
{
    char pid[24];
    formatNumber(long(getpid()), pid, sizeof(pid));
    writeText("\n*** test program died of a signal; every thread's stack follows ***\n");
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("gdb", "gdb", "-nx", "-batch", "-p", pid, "-ex", "thread apply all bt 40", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    writeText("*** end of stacks ***\n");
    // The handler was reset on entry: the signal now ends the program.
    raise(signalNumber);
}

__attribute__((constructor)) void installCrashStacks()
{
    const char *off = getenv("ZORBEL_TEST_NO_CRASH_STACKS");
    if (off && *off && strcmp(off, "0") != 0)
        return;
    // Under Yama's ptrace scope 1 only a process named here may attach.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = printStacksAndDie;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        sigaction(signalNumber, &action, nullptr);
}

} // namespace
