#include "backingstorepages.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

void mapBackingStorePagesAhead(QWidget *window)
{
#ifdef MADV_POPULATE_WRITE
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    QBackingStore *store = window->backingStore();
    if (!store || store->size() == window->size())
        return;
    // The repaint manager sizes the store so before it paints; it then
    // finds the size right and keeps this store.
    store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    if (image->isNull())
        return;
    // Only whole pages of the image's own.
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(image->constBits());
    const uintptr_t from = (start + page - 1) / page * page;
    const uintptr_t to = (start + uintptr_t(image->sizeInBytes())) / page * page;
    if (to <= from)
        return;
    // In pieces: each call holds the process's memory map for reading, and
    // the capture's own thread, allocating meanwhile, waits for no more than
    // a piece. A store let go meanwhile leaves the range unmapped, and the
    // calls then fail without harm.
    const uintptr_t piece = 64 * page;
    std::thread([from, to, piece] {
        for (uintptr_t at = from; at < to; at += piece)
            madvise(reinterpret_cast<void *>(at), std::min(piece, to - at), MADV_POPULATE_WRITE);
    }).detach();
#else
    Q_UNUSED(window);
#endif
}
