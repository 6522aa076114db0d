#include "zormodelrunnerheap_p.h"

#include <QDebug>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Sessions run without the runtime's arena, so every operator allocates and
// frees its tensors through malloc. With glibc's default thresholds those
// blocks are mapped and unmapped (or the heap top trimmed) around every
// operator, and each run pays for tens of thousands of fresh zeroed pages
// (a detection run took four times as long). The freed pages are kept for
// reuse instead, as the allocator the memory relief was written for does;
// the OCR runner's memory relief after every task hands them back. The top pad
// keeps the heaps of worker-thread arenas (where the OCR runner allocates)
// from shrinking after every free as well.
constexpr int kMmapThreshold = 32 * 1024 * 1024; // glibc's upper limit for this setting
constexpr int kTrimThreshold = 512 * 1024 * 1024;
constexpr int kTopPad = 64 * 1024 * 1024;

} // namespace

void zorKeepFreedTensorMemory()
{
    static const bool applied = [] {
#if defined(__GLIBC__)
        const bool mmapSet = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
        const bool trimSet = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
        const bool padSet = mallopt(M_TOP_PAD, kTopPad) == 1;
        if (!mmapSet || !trimSet || !padSet)
            qWarning() << "[zorKeepFreedTensorMemory] Heap thresholds not set." << "mmapThreshold:" << mmapSet
                       << "trimThreshold:" << trimSet << "topPad:" << padSet;
        return mmapSet && trimSet && padSet;
#else
        return false;
#endif
    }();
    Q_UNUSED(applied);
}

