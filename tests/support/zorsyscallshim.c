// Loaded with LD_PRELOAD into a test's child process: makes the file
// system calls answer as a file system lacking them does (NFS, CIFS, FUSE,
// vfat), and logs what was synced. Each behaviour is switched on by its
// environment variable:
//   ZOR_SHIM_RENAMEAT2=einval   renameat2(RENAME_NOREPLACE) fails with EINVAL
//   ZOR_SHIM_RENAMEAT2=eperm    renameat2 fails with EPERM (the move is refused)
//   ZOR_SHIM_LINKAT=eperm       linkat fails with EPERM (no hard links)
//   ZOR_SHIM_TMPFILE=eopnotsupp open/openat with O_TMPFILE fail with EOPNOTSUPP
//   ZOR_SHIM_FSYNC_LOG=<path>   each fsync appends "folder <name>" or "file" to path
//   ZOR_SHIM_CREATE_LOG=<path>  each open that may create a file appends "create <mode>" to path
//   ZOR_SHIM_CHMOD=<errno>      chmod, fchmod and fchmodat fail with that error (enosys,
//                               eopnotsupp, eperm, eio), as on a file system without modes
//   ZOR_SHIM_FAIL=<call>:<errno>:<path part>:<ms>[,...]
//                               fails one kind of call on a path for a while (see the block
//                               "Chosen faults" below)
//   ZOR_SHIM_SYNC_STALL_WHILE=<path> fsync, fdatasync and syncfs wait while path exists (a stalled disk)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static int wants(const char *name, const char *value)
{
    const char *set = getenv(name);
    return set && strcmp(set, value) == 0;
}

static void logLine(const char *variable, const char *line)
{
    const char *log = getenv(variable);
    if (!log)
        return;
    const int out = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    const ssize_t written = write(out, line, strlen(line));
    (void)written;
    close(out);
}

static void logCreate(int flags, mode_t mode)
{
    if (!(flags & O_CREAT) && (flags & O_TMPFILE) != O_TMPFILE)
        return;
    char line[64];
    snprintf(line, sizeof line, "create %04o\n", (unsigned)mode);
    logLine("ZOR_SHIM_CREATE_LOG", line);
}

// ---- Chosen faults -------------------------------------------------------
// ZOR_SHIM_FAIL lists faults, each "call:errno:path part:milliseconds", with
// commas between them: for that long every call of the kind on a path that
// contains the part fails with the errno (a number or a name such as EIO).
// The calls: open, read, write, fsync, rename, chmod, append (a write on a
// descriptor opened with O_APPEND, as fusefat refuses it) and tmpfile (an
// open with O_TMPFILE in a folder). Descriptors are matched by the path
// /proc/self/fd names. The time runs from the shim's load; with
// ZOR_SHIM_FAIL_WAIT=1 it runs from the process's call of zorShimFailNow()
// (found with dlsym), and no call fails before. zorShimFaultsLeftMs() (found
// so too) tells how long they still last.

enum FaultCall { FaultOpen, FaultRead, FaultWrite, FaultFsync, FaultRename, FaultChmod, FaultAppend, FaultTmpfile,
                 FaultCalls };

struct Fault
{
    int call;
    int error;
    char part[512];
    long long ms;
};

static struct Fault faults[8];
static int faultCount = 0;
static pthread_once_t faultsRead = PTHREAD_ONCE_INIT;
static volatile long long faultStartMs = -1;

static long long nowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int errnoByName(const char *text)
{
    static const struct { const char *name; int value; } names[] = {
        {"EIO", EIO}, {"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ENOSPC", ENOSPC}, {"ENOSYS", ENOSYS},
        {"EPERM", EPERM}, {"EINVAL", EINVAL}, {"EOPNOTSUPP", EOPNOTSUPP}, {"EROFS", EROFS}, {"EAGAIN", EAGAIN},
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (strcmp(names[i].name, text) == 0)
            return names[i].value;
    }
    return atoi(text);
}

static int callByName(const char *text)
{
    static const char *names[FaultCalls] = {"open", "read", "write", "fsync", "rename", "chmod", "append", "tmpfile"};
    for (int i = 0; i < FaultCalls; ++i) {
        if (strcmp(names[i], text) == 0)
            return i;
    }
    return -1;
}

// Read once, on the first call that may fail; the environment is not
// changed later by the processes the shim serves.
static void parseFaults(void)
{
    const char *set = getenv("ZOR_SHIM_FAIL");
    if (!set)
        return;
    char copy[4096];
    snprintf(copy, sizeof copy, "%s", set);
    char *keep = NULL;
    for (char *item = strtok_r(copy, ",", &keep); item && faultCount < 8; item = strtok_r(NULL, ",", &keep)) {
        char *fields[4] = {NULL, NULL, NULL, NULL};
        char *inner = NULL;
        int n = 0;
        for (char *field = strtok_r(item, ":", &inner); field && n < 4; field = strtok_r(NULL, ":", &inner))
            fields[n++] = field;
        if (n != 4 || callByName(fields[0]) < 0)
            continue;
        struct Fault *fault = &faults[faultCount++];
        fault->call = callByName(fields[0]);
        fault->error = errnoByName(fields[1]);
        snprintf(fault->part, sizeof fault->part, "%s", fields[2]);
        fault->ms = atoll(fields[3]);
    }
    if (faultStartMs < 0 && !wants("ZOR_SHIM_FAIL_WAIT", "1"))
        faultStartMs = nowMs();
}

static void readFaults(void)
{
    pthread_once(&faultsRead, parseFaults);
}

__attribute__((constructor)) static void startFaults(void)
{
    readFaults();
}

// Starts the faults' time now.
void zorShimFailNow(void)
{
    readFaults();
    faultStartMs = nowMs();
}

// The milliseconds until every chosen fault is over; 0 once they are, and
// when there are none. Faults waiting for zorShimFailNow() count whole.
long long zorShimFaultsLeftMs(void)
{
    readFaults();
    const long long elapsed = faultStartMs < 0 ? 0 : nowMs() - faultStartMs;
    long long left = 0;
    for (int i = 0; i < faultCount; ++i) {
        if (faults[i].ms - elapsed > left)
            left = faults[i].ms - elapsed;
    }
    return left;
}

// The errno a call of the kind on the path fails with now; 0 when it runs.
static int faultFor(int call, const char *path)
{
    readFaults();
    if (faultCount == 0 || faultStartMs < 0 || !path)
        return 0;
    const long long elapsed = nowMs() - faultStartMs;
    for (int i = 0; i < faultCount; ++i) {
        if (faults[i].call == call && elapsed < faults[i].ms && strstr(path, faults[i].part))
            return faults[i].error;
    }
    return 0;
}

static int faultForFd(int call, int fd)
{
    readFaults();
    if (faultCount == 0 || faultStartMs < 0)
        return 0;
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t got = (ssize_t)syscall(SYS_readlinkat, AT_FDCWD, link, target, sizeof target - 1);
    if (got <= 0)
        return 0;
    target[got] = '\0';
    return faultFor(call, target);
}

// The path an open at dirfd names, as far as the shim can tell.
static const char *pathAt(int dirfd, const char *path, char *buffer, size_t size)
{
    if (!path || path[0] == '/' || dirfd == AT_FDCWD)
        return path;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t got = (ssize_t)syscall(SYS_readlinkat, AT_FDCWD, link, buffer, size - 1);
    if (got <= 0)
        return path;
    snprintf(buffer + got, size - (size_t)got, "/%s", path);
    return buffer;
}

static int openFault(int dirfd, const char *path, int flags)
{
    char buffer[4200];
    const char *full = pathAt(dirfd, path, buffer, sizeof buffer);
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return faultFor(FaultTmpfile, full) ? faultFor(FaultTmpfile, full) : faultFor(FaultOpen, full);
    return faultFor(FaultOpen, full);
}

static int writeFault(int fd)
{
    const int error = faultForFd(FaultWrite, fd);
    if (error)
        return error;
    const int flags = (int)syscall(SYS_fcntl, fd, F_GETFL);
    return flags >= 0 && (flags & O_APPEND) ? faultForFd(FaultAppend, fd) : 0;
}

#define FAIL_WITH(error, result)                                                                                       \
    do {                                                                                                               \
        const int failing = (error);                                                                                   \
        if (failing) {                                                                                                 \
            errno = failing;                                                                                           \
            return result;                                                                                             \
        }                                                                                                              \
    } while (0)

ssize_t read(int fd, void *buffer, size_t count)
{
    FAIL_WITH(faultForFd(FaultRead, fd), -1);
    return (ssize_t)syscall(SYS_read, fd, buffer, count);
}

ssize_t pread64(int fd, void *buffer, size_t count, off_t offset)
{
    FAIL_WITH(faultForFd(FaultRead, fd), -1);
    return (ssize_t)syscall(SYS_pread64, fd, buffer, count, offset);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    return pread64(fd, buffer, count, offset);
}

ssize_t readv(int fd, const struct iovec *parts, int count)
{
    FAIL_WITH(faultForFd(FaultRead, fd), -1);
    return (ssize_t)syscall(SYS_readv, fd, parts, count);
}

ssize_t write(int fd, const void *buffer, size_t count)
{
    FAIL_WITH(writeFault(fd), -1);
    return (ssize_t)syscall(SYS_write, fd, buffer, count);
}

ssize_t pwrite64(int fd, const void *buffer, size_t count, off_t offset)
{
    FAIL_WITH(writeFault(fd), -1);
    return (ssize_t)syscall(SYS_pwrite64, fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset)
{
    return pwrite64(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec *parts, int count)
{
    FAIL_WITH(writeFault(fd), -1);
    return (ssize_t)syscall(SYS_writev, fd, parts, count);
}

static void stallSync(void);

int fdatasync(int fd)
{
    stallSync();
    FAIL_WITH(faultForFd(FaultFsync, fd), -1);
    return (int)syscall(SYS_fdatasync, fd);
}

static int renameFault(int olddirfd, const char *oldpath, int newdirfd, const char *newpath);

int renameat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath)
{
    FAIL_WITH(renameFault(olddirfd, oldpath, newdirfd, newpath), -1);
    return (int)syscall(SYS_renameat2, olddirfd, oldpath, newdirfd, newpath, 0);
}

int rename(const char *oldpath, const char *newpath)
{
    FAIL_WITH(renameFault(AT_FDCWD, oldpath, AT_FDCWD, newpath), -1);
    return (int)syscall(SYS_renameat2, AT_FDCWD, oldpath, AT_FDCWD, newpath, 0);
}

static int renameFault(int olddirfd, const char *oldpath, int newdirfd, const char *newpath)
{
    char oldBuffer[4200];
    char newBuffer[4200];
    const int error = faultFor(FaultRename, pathAt(olddirfd, oldpath, oldBuffer, sizeof oldBuffer));
    return error ? error : faultFor(FaultRename, pathAt(newdirfd, newpath, newBuffer, sizeof newBuffer));
}
// ---- end of chosen faults ------------------------------------------------

int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned int flags)
{
    FAIL_WITH(renameFault(olddirfd, oldpath, newdirfd, newpath), -1);
    if ((flags & RENAME_NOREPLACE) && wants("ZOR_SHIM_RENAMEAT2", "einval")) {
        errno = EINVAL;
        return -1;
    }
    if (wants("ZOR_SHIM_RENAMEAT2", "eperm")) {
        errno = EPERM;
        return -1;
    }
    return (int)syscall(SYS_renameat2, olddirfd, oldpath, newdirfd, newpath, flags);
}

int linkat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, int flags)
{
    if (wants("ZOR_SHIM_LINKAT", "eperm")) {
        errno = EPERM;
        return -1;
    }
    return (int)syscall(SYS_linkat, olddirfd, oldpath, newdirfd, newpath, flags);
}

static int refusesTmpfile(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE && wants("ZOR_SHIM_TMPFILE", "eopnotsupp");
}

#define OPEN_AT(name)                                                                                                  \
    int name(int dirfd, const char *path, int flags, ...)                                                              \
    {                                                                                                                  \
        mode_t mode = 0;                                                                                               \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                                           \
            va_list args;                                                                                              \
            va_start(args, flags);                                                                                     \
            mode = va_arg(args, mode_t);                                                                               \
            va_end(args);                                                                                              \
        }                                                                                                              \
        if (refusesTmpfile(flags)) {                                                                                   \
            errno = EOPNOTSUPP;                                                                                        \
            return -1;                                                                                                 \
        }                                                                                                              \
        FAIL_WITH(openFault(dirfd, path, flags), -1);                                                                  \
        logCreate(flags, mode);                                                                                        \
        return (int)syscall(SYS_openat, dirfd, path, flags, mode);                                                     \
    }
OPEN_AT(openat)
OPEN_AT(openat64)

#define OPEN(name)                                                                                                     \
    int name(const char *path, int flags, ...)                                                                         \
    {                                                                                                                  \
        mode_t mode = 0;                                                                                               \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                                           \
            va_list args;                                                                                              \
            va_start(args, flags);                                                                                     \
            mode = va_arg(args, mode_t);                                                                               \
            va_end(args);                                                                                              \
        }                                                                                                              \
        if (refusesTmpfile(flags)) {                                                                                   \
            errno = EOPNOTSUPP;                                                                                        \
            return -1;                                                                                                 \
        }                                                                                                              \
        FAIL_WITH(openFault(AT_FDCWD, path, flags), -1);                                                               \
        logCreate(flags, mode);                                                                                        \
        return (int)syscall(SYS_openat, AT_FDCWD, path, flags, mode);                                                  \
    }
OPEN(open)
OPEN(open64)

int fsync(int fd)
{
    stallSync();
    FAIL_WITH(faultForFd(FaultFsync, fd), -1);
    if (getenv("ZOR_SHIM_FSYNC_LOG")) {
        struct stat info;
        char line[4200] = "file\n";
        if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            char link[64];
            char target[4096];
            snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            const ssize_t got = readlink(link, target, sizeof target - 1);
            target[got > 0 ? got : 0] = '\0';
            snprintf(line, sizeof line, "folder %s\n", target);
        }
        logLine("ZOR_SHIM_FSYNC_LOG", line);
    }
    return (int)syscall(SYS_fsync, fd);
}

// ---- chmod, fchmod, fchmodat: a file system without modes ----

static int chmodRefusal(void)
{
    const char *set = getenv("ZOR_SHIM_CHMOD");
    if (!set)
        return 0;
    if (strcmp(set, "enosys") == 0)
        return ENOSYS;
    if (strcmp(set, "eopnotsupp") == 0)
        return EOPNOTSUPP;
    if (strcmp(set, "eperm") == 0)
        return EPERM;
    if (strcmp(set, "eio") == 0)
        return EIO;
    return 0;
}

#define REFUSE_CHMOD()                                                                                                 \
    do {                                                                                                               \
        const int refusal = chmodRefusal();                                                                            \
        if (refusal) {                                                                                                 \
            errno = refusal;                                                                                           \
            return -1;                                                                                                 \
        }                                                                                                              \
    } while (0)

// Each also fails as a chosen fault asks (see "Chosen faults").
int chmod(const char *path, mode_t mode)
{
    FAIL_WITH(faultFor(FaultChmod, path), -1);
    REFUSE_CHMOD();
    return (int)syscall(SYS_fchmodat, AT_FDCWD, path, mode);
}

int fchmod(int fd, mode_t mode)
{
    FAIL_WITH(faultForFd(FaultChmod, fd), -1);
    REFUSE_CHMOD();
    return (int)syscall(SYS_fchmod, fd, mode);
}

int fchmodat(int dirfd, const char *path, mode_t mode, int flags)
{
    char buffer[4200];
    FAIL_WITH(faultFor(FaultChmod, pathAt(dirfd, path, buffer, sizeof buffer)), -1);
    REFUSE_CHMOD();
    int (*next)(int, const char *, mode_t, int) = (int (*)(int, const char *, mode_t, int))dlsym(RTLD_NEXT, "fchmodat");
    return next(dirfd, path, mode, flags);
}

// ---- A disk that stalls its syncs --------------------------------------
// While the file ZOR_SHIM_SYNC_STALL_WHILE names exists, every sync waits,
// as on a disk that hangs (a dying USB stick, an unreachable network home);
// the test stalls and frees the disk by making and removing that file.

#include <time.h>

static void stallSync(void)
{
    const char *marker = getenv("ZOR_SHIM_SYNC_STALL_WHILE");
    if (!marker)
        return;
    const struct timespec pause = {0, 50 * 1000000L};
    while (syscall(SYS_faccessat, AT_FDCWD, marker, F_OK, 0) == 0)
        nanosleep(&pause, NULL);
}

int syncfs(int fd)
{
    stallSync();
    return (int)syscall(SYS_syncfs, fd);
}
