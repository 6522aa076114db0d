#pragma once

// An allocator for ONNX Runtime that counts what passes through it. The runner
// writes its figures at the start and end of each call when one is installed.

#include "zormodelrunner_export.h"
#include "zorort_p.h"

#include <QHash>
#include <QMutex>
#include <QString>

class ZORMODELRUNNER_TESTS_EXPORT ZorModelRunnerStatsAllocator : public OrtAllocator
{
public:
    ZorModelRunnerStatsAllocator();
    ~ZorModelRunnerStatsAllocator();
    ZorModelRunnerStatsAllocator(const ZorModelRunnerStatsAllocator &) = delete;
    ZorModelRunnerStatsAllocator &operator=(const ZorModelRunnerStatsAllocator &) = delete;

    void *alloc(size_t size, bool reserve);
    void free(void *pointer);
    const OrtMemoryInfo *info() const;
    QString statsText() const;
    OrtKeyValuePairs *createStats() const; // owned by the caller

    static QString formatBytesToMbString(qint64 bytes);

private:
    static void *ORT_API_CALL allocImpl(OrtAllocator *self, size_t size);
    static void *ORT_API_CALL reserveImpl(OrtAllocator *self, size_t size);
    static void ORT_API_CALL freeImpl(OrtAllocator *self, void *pointer);
    static const OrtMemoryInfo *ORT_API_CALL infoImpl(const OrtAllocator *self);
    static OrtStatus *ORT_API_CALL getStatsImpl(const OrtAllocator *self, OrtKeyValuePairs **out) noexcept;

    OrtAllocator *wrappedAllocator = nullptr;
    OrtMemoryInfo *memoryInfo = nullptr;
    mutable QMutex mutex;
    QHash<void *, size_t> allocationSizes;
    qint64 inUse = 0;
    qint64 maxInUse = 0;
    qint64 totalAllocated = 0;
    qint64 numAllocs = 0;
    qint64 numReserves = 0;
    qint64 maxAllocSize = 0;
};
