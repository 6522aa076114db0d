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
//   ZOR_SHIM_SYNC_STALL_WHILE=<path> fsync, fdatasync and syncfs wait while path exists (a stalled disk)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned int flags)
{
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
        logCreate(flags, mode);                                                                                        \
        return (int)syscall(SYS_openat, AT_FDCWD, path, flags, mode);                                                  \
    }
OPEN(open)
OPEN(open64)

static void stallSync(void);

int fsync(int fd)
{
    stallSync();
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

int fdatasync(int fd)
{
    stallSync();
    return (int)syscall(SYS_fdatasync, fd);
}

int syncfs(int fd)
{
    stallSync();
    return (int)syscall(SYS_syncfs, fd);
}
