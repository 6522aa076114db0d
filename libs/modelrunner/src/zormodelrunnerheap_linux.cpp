#include "zormodelrunnerheap_p.h"

#include <QDebug>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Sessions of one thread run without the runtime's arena, so their operators
// allocate and free tensors through malloc. Blocks up to 32 MiB stay on the
// heaps instead of being mapped and unmapped around every operator (with
// glibc's own thresholds each run paid for tens of thousands of fresh zeroed
// pages, and a threshold of 1 or 4 MiB still made a request several times
// slower). A heap's free top goes back once it passes kTrimThreshold: with the
// 512 MiB threshold and 64 MiB top pad kept before, the heaps of the OCR
// runner and of every worker thread never shrank (malloc_trim does not shrink
// a thread arena's heap) and a request kept its largest moment's memory.
constexpr int kMmapThreshold = 32 * 1024 * 1024; // glibc's upper limit for this setting
constexpr int kTrimThreshold = 8 * 1024 * 1024;

} // namespace

void zorBoundTensorHeap()
{
    static const bool applied = [] {
#if defined(__GLIBC__)
        const bool mmapSet = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
        const bool trimSet = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
        if (!mmapSet || !trimSet)
            qWarning() << "[zorBoundTensorHeap] Heap thresholds not set." << "mmapThreshold:" << mmapSet
                       << "trimThreshold:" << trimSet;
        return mmapSet && trimSet;
#else
        return false;
#endif
    }();
    Q_UNUSED(applied);
}

void zorReleaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
