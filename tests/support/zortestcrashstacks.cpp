// Linked into every test program: when one dies of a fatal signal, gdb
// prints every thread's stack to stderr before the program ends as it
// would have. A crash seen once in a long parallel run then leaves its
// place behind instead of a bare "SEGFAULT".
//
// The handler runs wherever the fault left the program: inside free()
// with the allocator's lock held, or with the main thread's stack used up.
// So it runs on a stack of its own, calls only async-signal-safe functions
// (_Fork runs no fork handlers, which would wait for that lock; gdb's path
// and arguments are prepared beforehand) and waits for gdb a bounded time:
// the program always ends by its signal within seconds.
//
// ZORBEL_TEST_NO_CRASH_STACKS=1 leaves the signals alone (a test that
// expects to die, or a run under a debugger).

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// gdb reads the symbols of a large Qt program in a few seconds; past this
// it is stopped and the program ends without the rest of its stacks.
const long kGdbBudgetMs = 12000;

char gGdbPath[4096];
alignas(16) char gHandlerStack[64 * 1024];

// Found while the program starts, when getenv and access may still be used.
bool findGdb()
{
    const char *path = getenv("PATH");
    if (!path || !*path)
        path = "/usr/bin:/bin";
    while (*path) {
        const char *end = strchr(path, ':');
        const size_t length = end ? size_t(end - path) : strlen(path);
        if (length > 0 && length + sizeof("/gdb") <= sizeof(gGdbPath)) {
            memcpy(gGdbPath, path, length);
            memcpy(gGdbPath + length, "/gdb", sizeof("/gdb"));
            if (access(gGdbPath, X_OK) == 0)
                return true;
        }
        if (!end)
            break;
        path = end + 1;
    }
    gGdbPath[0] = '\0';
    return false;
}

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

// True when gdb ended within the budget; otherwise it is killed.
bool waitForGdb(pid_t gdb)
{
    const timespec step{0, 50 * 1000 * 1000};
    for (long waited = 0; waited < kGdbBudgetMs; waited += 50) {
        int status = 0;
        const pid_t ended = waitpid(gdb, &status, WNOHANG);
        if (ended == gdb || (ended < 0 && errno != EINTR))
            return true;
        nanosleep(&step, nullptr);
    }
    kill(gdb, SIGKILL);
    int status = 0;
    while (waitpid(gdb, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

void printStacks()
{
    if (!gGdbPath[0]) {
        writeText("(no gdb on PATH: no stacks)\n");
        return;
    }
    char pid[24];
    formatNumber(long(getpid()), pid, sizeof(pid));
    char *const arguments[] = {const_cast<char *>("gdb"), const_cast<char *>("-nx"), const_cast<char *>("-batch"),
                               const_cast<char *>("-p"), pid, const_cast<char *>("-ex"),
                               const_cast<char *>("thread apply all bt 40"), nullptr};
    const pid_t gdb = _Fork();
    if (gdb == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execve(gGdbPath, arguments, environ);
        _exit(127);
    }
    if (gdb < 0)
        writeText("(gdb could not be started: no stacks)\n");
    else if (!waitForGdb(gdb))
        writeText("\n(gdb took too long and was stopped)\n");
}

void printStacksAndDie(int signalNumber)
{
    writeText("\n*** test program died of a signal; every thread's stack follows ***\n");
    printStacks();
    writeText("*** end of stacks ***\n");
    // The handler was reset on entry: the signal now ends the program.
    raise(signalNumber);
}

__attribute__((constructor)) void installCrashStacks()
{
    const char *off = getenv("ZORBEL_TEST_NO_CRASH_STACKS");
    if (off && *off && strcmp(off, "0") != 0)
        return;
    findGdb();
    // Under Yama's ptrace scope 1 only a process named here may attach.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // A stack overflow leaves no room on the thread's own stack. QtTest
    // later puts its own (smaller) alternate stack in place, which serves
    // as well.
    stack_t stack;
    memset(&stack, 0, sizeof(stack));
    stack.ss_sp = gHandlerStack;
    stack.ss_size = sizeof(gHandlerStack);
    sigaltstack(&stack, nullptr);
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = printStacksAndDie;
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        sigaction(signalNumber, &action, nullptr);
}

} // namespace
