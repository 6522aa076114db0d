#include "zormodelrunnerstatsallocator_p.h"

#include <QDebug>
#include <QMutexLocker>
#include <QStringList>

ZorModelRunnerStatsAllocator::ZorModelRunnerStatsAllocator()
    : OrtAllocator{}
{
    zorOrtInitApi();
    OrtAllocator::version = 23;
    OrtAllocator::Alloc = &allocImpl;
    OrtAllocator::Free = &freeImpl;
    OrtAllocator::Info = &infoImpl;
    OrtAllocator::Reserve = &reserveImpl;
    OrtAllocator::GetStats = &getStatsImpl;
    OrtAllocator::AllocOnStream = nullptr;
    const OrtApi &api = Ort::GetApi();
    Ort::ThrowOnError(api.GetAllocatorWithDefaultOptions(&wrappedAllocator));
    Ort::ThrowOnError(api.CreateCpuMemoryInfo(OrtDeviceAllocator, OrtMemTypeDefault, &memoryInfo));
}

ZorModelRunnerStatsAllocator::~ZorModelRunnerStatsAllocator()
{
    Ort::GetApi().ReleaseMemoryInfo(memoryInfo);
}

void *ZorModelRunnerStatsAllocator::alloc(size_t size, bool reserve)
{
    if (size == 0)
        return nullptr;
    void *pointer = nullptr;
    Ort::ThrowOnError(Ort::GetApi().AllocatorAlloc(wrappedAllocator, size, &pointer));
    if (!pointer)
        return nullptr;
    QMutexLocker locker(&mutex);
    const auto bytes = qint64(size);
    allocationSizes.insert(pointer, size);
    inUse += bytes;
    totalAllocated += bytes;
    ++numAllocs;
    if (reserve)
        ++numReserves;
    maxInUse = qMax(maxInUse, inUse);
    maxAllocSize = qMax(maxAllocSize, bytes);
    return pointer;
}

void ZorModelRunnerStatsAllocator::free(void *pointer)
{
    if (!pointer)
        return;
    {
        QMutexLocker locker(&mutex);
        const auto found = allocationSizes.find(pointer);
        if (found != allocationSizes.end()) {
            inUse -= qint64(found.value());
            allocationSizes.erase(found);
        } else {
            qWarning() << "[ZorModelRunnerStatsAllocator::free] Unknown allocation pointer:" << pointer;
        }
    }
    Ort::ThrowOnError(Ort::GetApi().AllocatorFree(wrappedAllocator, pointer));
}

const OrtMemoryInfo *ZorModelRunnerStatsAllocator::info() const
{
    return memoryInfo;
}

QString ZorModelRunnerStatsAllocator::formatBytesToMbString(qint64 bytes)
{
    if (bytes < 0)
        return QString::number(bytes);
    return QStringLiteral("%1MB").arg(double(bytes) / 1048576.0, 0, 'f', 2);
}

QString ZorModelRunnerStatsAllocator::statsText() const
{
    QMutexLocker locker(&mutex);
    return QStringList{ QStringLiteral("allocator_type=OrtDeviceAllocator"),
                        QStringLiteral("mem_type=OrtMemTypeDefault"),
                        QStringLiteral("Limit=%1").arg(-1),
                        QStringLiteral("InUse=%1").arg(formatBytesToMbString(inUse)),
                        QStringLiteral("TotalAllocated=%1").arg(formatBytesToMbString(totalAllocated)),
                        QStringLiteral("MaxInUse=%1").arg(formatBytesToMbString(maxInUse)),
                        QStringLiteral("NumAllocs=%1").arg(numAllocs),
                        QStringLiteral("NumReserves=%1").arg(numReserves),
                        QStringLiteral("MaxAllocSize=%1").arg(formatBytesToMbString(maxAllocSize)) }
        .join(QStringLiteral(", "));
}

OrtKeyValuePairs *ZorModelRunnerStatsAllocator::createStats() const
{
    const OrtApi &api = Ort::GetApi();
    OrtKeyValuePairs *pairs = nullptr;
    api.CreateKeyValuePairs(&pairs);
    if (!pairs)
        throw std::runtime_error("CreateKeyValuePairs returned null.");
    try {
        QMutexLocker locker(&mutex);
        const QList<QPair<const char *, qint64>> items{
            { "Limit", -1 },          { "InUse", inUse },         { "TotalAllocated", totalAllocated },
            { "MaxInUse", maxInUse }, { "NumAllocs", numAllocs }, { "NumReserves", numReserves },
            { "NumArenaExtensions", 0 }, { "NumArenaShrinkages", 0 }, { "MaxAllocSize", maxAllocSize },
        };
        for (const auto &item : items)
            api.AddKeyValuePair(pairs, item.first, QByteArray::number(item.second).constData());
    } catch (...) {
        api.ReleaseKeyValuePairs(pairs);
        throw;
    }
    return pairs;
}

void *ZorModelRunnerStatsAllocator::allocImpl(OrtAllocator *self, size_t size)
{
    try {
        return static_cast<ZorModelRunnerStatsAllocator *>(self)->alloc(size, false);
    } catch (const std::exception &e) {
        qWarning() << "[ZorModelRunnerStatsAllocator::allocImpl] Allocation failed:" << e.what();
    } catch (...) {
        qWarning() << "[ZorModelRunnerStatsAllocator::allocImpl] Allocation failed with unknown exception.";
    }
    return nullptr;
}

void *ZorModelRunnerStatsAllocator::reserveImpl(OrtAllocator *self, size_t size)
{
    try {
        return static_cast<ZorModelRunnerStatsAllocator *>(self)->alloc(size, true);
    } catch (const std::exception &e) {
        qWarning() << "[ZorModelRunnerStatsAllocator::reserveImpl] Reserve failed:" << e.what();
    } catch (...) {
        qWarning() << "[ZorModelRunnerStatsAllocator::reserveImpl] Reserve failed with unknown exception.";
    }
    return nullptr;
}

void ZorModelRunnerStatsAllocator::freeImpl(OrtAllocator *self, void *pointer)
{
    try {
        static_cast<ZorModelRunnerStatsAllocator *>(self)->free(pointer);
    } catch (const std::exception &e) {
        qWarning() << "[ZorModelRunnerStatsAllocator::freeImpl] Free failed:" << e.what();
    } catch (...) {
        qWarning() << "[ZorModelRunnerStatsAllocator::freeImpl] Free failed with unknown exception.";
    }
}

const OrtMemoryInfo *ZorModelRunnerStatsAllocator::infoImpl(const OrtAllocator *self)
{
    return static_cast<const ZorModelRunnerStatsAllocator *>(self)->memoryInfo;
}

OrtStatus *ZorModelRunnerStatsAllocator::getStatsImpl(const OrtAllocator *self, OrtKeyValuePairs **out) noexcept
{
    try {
        *out = static_cast<const ZorModelRunnerStatsAllocator *>(self)->createStats();
        return nullptr;
    } catch (const std::exception &e) {
        return Ort::GetApi().CreateStatus(ORT_RUNTIME_EXCEPTION, e.what());
    } catch (...) {
        return Ort::GetApi().CreateStatus(ORT_RUNTIME_EXCEPTION,
                                          "ZorModelRunnerStatsAllocator::getStatsImpl failed with an unknown exception.");
    }
}
