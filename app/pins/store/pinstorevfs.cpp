#include "pinstorevfs.h"

#include <sqlite3.h>

#include <mutex>
#include <new>

namespace {

sqlite3_vfs *gSystem = nullptr;
sqlite3_vfs gTailFirst;
sqlite3_io_methods gMethods;

struct TailFirstFile
{
    sqlite3_file base;              // gMethods
    sqlite3_int64 lastWriteEnd = -1;  // where this handle's last write ended
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

TailFirstFile *of(sqlite3_file *file) { return reinterpret_cast<TailFirstFile *>(file); }

int tailFirstWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    TailFirstFile *self = of(file);
    sqlite3_file *real = self->real();
    sqlite3_int64 size = 0;
    if (real->pMethods->xFileSize(real, &size) == SQLITE_OK && size > 0 && offset + amount > size
        && self->lastWriteEnd != size) {
        unsigned char last = 0;
        if (real->pMethods->xRead(real, &last, 1, size - 1) == SQLITE_OK) {
            const int rewritten = real->pMethods->xWrite(real, &last, 1, size - 1);
            if (rewritten != SQLITE_OK)
                return rewritten;
        }
    }
    const int written = real->pMethods->xWrite(real, data, amount, offset);
    self->lastWriteEnd = written == SQLITE_OK ? offset + amount : -1;
    return written;
}

// The other calls go straight to the system's file.
int fileClose(sqlite3_file *file)
{
    sqlite3_file *real = of(file)->real();
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int fileRead(sqlite3_file *f, void *d, int n, sqlite3_int64 o) { return of(f)->real()->pMethods->xRead(of(f)->real(), d, n, o); }
int fileTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    of(f)->lastWriteEnd = -1;
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int fileSync(sqlite3_file *f, int flags) { return of(f)->real()->pMethods->xSync(of(f)->real(), flags); }
int fileSize(sqlite3_file *f, sqlite3_int64 *size) { return of(f)->real()->pMethods->xFileSize(of(f)->real(), size); }
int fileLock(sqlite3_file *f, int lock) { return of(f)->real()->pMethods->xLock(of(f)->real(), lock); }
int fileUnlock(sqlite3_file *f, int lock) { return of(f)->real()->pMethods->xUnlock(of(f)->real(), lock); }
int fileCheckLock(sqlite3_file *f, int *out) { return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out); }
int fileControl(sqlite3_file *f, int op, void *arg) { return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg); }
int fileSectorSize(sqlite3_file *f) { return of(f)->real()->pMethods->xSectorSize(of(f)->real()); }
int fileCharacteristics(sqlite3_file *f) { return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real()); }
// The system's locking kinds without shared memory or mapping (version 1)
// answer as SQLite expects of them.
bool has(sqlite3_file *f, int version) { return of(f)->real()->pMethods->iVersion >= version; }
int fileShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    if (!has(f, 2))
        return SQLITE_IOERR_SHMMAP;
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, out);
}
int fileShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return has(f, 2) ? of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}
void fileShmBarrier(sqlite3_file *f)
{
    if (has(f, 2))
        of(f)->real()->pMethods->xShmBarrier(of(f)->real());
}
int fileShmUnmap(sqlite3_file *f, int remove) { return has(f, 2) ? of(f)->real()->pMethods->xShmUnmap(of(f)->real(), remove) : SQLITE_OK; }
int fileFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **out)
{
    *out = nullptr;
    return has(f, 3) ? of(f)->real()->pMethods->xFetch(of(f)->real(), o, n, out) : SQLITE_OK;
}
int fileUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return has(f, 3) ? of(f)->real()->pMethods->xUnfetch(of(f)->real(), o, p) : SQLITE_OK; }

int tailFirstOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    TailFirstFile *self = new (file) TailFirstFile;
    self->base.pMethods = nullptr;
    sqlite3_file *real = self->real();
    real->pMethods = nullptr;
    const int opened = gSystem->xOpen(gSystem, name, real, flags, outFlags);
    if (opened != SQLITE_OK || !real->pMethods)
        return opened;
    self->base.pMethods = &gMethods;
    return SQLITE_OK;
}

} // namespace

bool PinStoreVfs::install()
{
    static bool installed = false;
    static std::once_flag once;
    std::call_once(once, [] {
        gSystem = sqlite3_vfs_find(nullptr);
        if (!gSystem)
            return;
        gTailFirst = *gSystem;
        gTailFirst.zName = "zorbel-tail-first";
        gTailFirst.szOsFile = int(sizeof(TailFirstFile)) + gSystem->szOsFile;
        gTailFirst.xOpen = tailFirstOpen;
        gMethods = sqlite3_io_methods{};
        gMethods.iVersion = 3;
        gMethods.xClose = fileClose;
        gMethods.xRead = fileRead;
        gMethods.xWrite = tailFirstWrite;
        gMethods.xTruncate = fileTruncate;
        gMethods.xSync = fileSync;
        gMethods.xFileSize = fileSize;
        gMethods.xLock = fileLock;
        gMethods.xUnlock = fileUnlock;
        gMethods.xCheckReservedLock = fileCheckLock;
        gMethods.xFileControl = fileControl;
        gMethods.xSectorSize = fileSectorSize;
        gMethods.xDeviceCharacteristics = fileCharacteristics;
        gMethods.xShmMap = fileShmMap;
        gMethods.xShmLock = fileShmLock;
        gMethods.xShmBarrier = fileShmBarrier;
        gMethods.xShmUnmap = fileShmUnmap;
        gMethods.xFetch = fileFetch;
        gMethods.xUnfetch = fileUnfetch;
        installed = sqlite3_vfs_register(&gTailFirst, 1) == SQLITE_OK;
    });
    return installed;
}
