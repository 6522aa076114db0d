#include "zorsemaphorerelease.h"

#include <QSemaphore>

#include <climits>

#include <dlfcn.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

// Qt 5.15 on 64-bit Linux keeps the semaphore in one word: the tokens in the
// low half, the tokens again plus the number of waiters in the high half,
// bit 63 set by a waiter for more than one token. Single-token waiters sleep
// on the low half, the others on the high half.
static_assert(sizeof(QSemaphore) == 8, "QSemaphore is one 64-bit word");
// Another Qt keeps another layout: look again before building on it.
static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 14, 0) && QT_VERSION < QT_VERSION_CHECK(5, 16, 0),
              "the semaphore word as Qt 5.14 and 5.15 keep it");

void QSemaphore::release(int n)
{
    quintptr tokens = unsigned(n);
    tokens |= quint64(tokens) << 32;
    const quintptr before = u.fetchAndAddRelease(tokens);
    // Empty and nobody waiting: the high half held neither tokens nor waiters.
    if ((before >> 31) == 0)
        return;
    // From here on the semaphore may be gone. Wake n single-token waiters and
    // every multi-token one; OR 0 writes back the value it finds.
    auto *low = reinterpret_cast<int *>(&u);
    auto *high = low + 1;
    syscall(SYS_futex, low, FUTEX_WAKE_OP | FUTEX_PRIVATE_FLAG, n, INT_MAX, high,
            FUTEX_OP(FUTEX_OP_OR, 0, FUTEX_OP_CMP_NE, 0));
}

bool zorSemaphoreReleaseIsOurs()
{
    void *resolved = dlsym(RTLD_DEFAULT, "_ZN10QSemaphore7releaseEi");
    Dl_info found{};
    Dl_info own{};
    if (!resolved || !dladdr(resolved, &found)
        || !dladdr(reinterpret_cast<void *>(&zorSemaphoreReleaseIsOurs), &own))
        return false;
    return found.dli_fbase == own.dli_fbase;
}
