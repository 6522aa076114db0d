#include "zormodelrunner.h"
#include "zormodelrunner_p.h"
#include "zorortloader_p.h"
#include "zormodelrunnerheap_p.h"
#include "zormodelsavedform_p.h"
#include "zormodelrunnerstatsallocator_p.h"
#include "zormodelrunnerthreads_p.h"

#include "zorlogsanitizer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <stdexcept>

using ZorLogSanitizer::SafePathForLog;

namespace {

constexpr int kScrambledBytes = 16384;

const char *severityName(OrtLoggingLevel severity)
{
    switch (severity) {
    case ORT_LOGGING_LEVEL_VERBOSE: return "VERBOSE";
    case ORT_LOGGING_LEVEL_INFO: return "INFO";
    case ORT_LOGGING_LEVEL_WARNING: return "WARNING";
    case ORT_LOGGING_LEVEL_ERROR: return "ERROR";
    case ORT_LOGGING_LEVEL_FATAL: return "FATAL";
    }
    return "UNKNOWN";
}

void ORT_API_CALL onnxRuntimeLogCallback(void *, OrtLoggingLevel severity, const char *category,
                                         const char *logid, const char *codeLocation, const char *message)
{
    qInfo().noquote() << QStringLiteral("[ONNX-%1][%2][%3] %4 (%5)")
                             .arg(QLatin1String(severityName(severity)), QString::fromUtf8(category),
                                  QString::fromUtf8(logid), QString::fromUtf8(message),
                                  QString::fromUtf8(codeLocation));
}

qint64 tensorBytes(const QVector<ZorModelTensor> &sets)
{
    qint64 bytes = 0;
    for (const auto &set : sets)
        bytes += set.byteSize();
    return bytes;
}

// A cache key and the form of it that may appear in a log line.
struct CacheKey
{
    QString key;
    QString logForm;
};

// Keyed by where the file is, how big and how new it is, and the key that
// de-scrambles it, so a changed file or key never hits a stale session.
CacheKey pathCacheKey(const QString &modelPath, const QString &decryptKey)
{
    const QFileInfo info(modelPath);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QString size = QString::number(info.size());
    const QString modified = QString::number(info.lastModified().toMSecsSinceEpoch());
    return { QStringLiteral("path:%1:%2:%3:%4").arg(path, size, modified, decryptKey),
             QStringLiteral("path:%1:%2:%3").arg(SafePathForLog(path), size, modified) };
}

CacheKey dataCacheKey(const QByteArray &bytes)
{
    const QString key = QStringLiteral("data:%1").arg(
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    return { key, key };
}

Ort::Value makeInputTensor(const ZorModelTensor &set, int index, const Ort::MemoryInfo &memoryInfo)
{
    QVector<qint64> shape;
    const bool isInt64 = index < set.elementTypes.size() && set.elementTypes.at(index) == ZorModelTensor::Int64;
    // The runtime only reads inputs, so the shared buffers are handed over without a copy.
    if (isInt64) {
        QVector<qint64> data;
        set.getInt64Data(index, shape, data);
        if (data.isEmpty())
            throw std::runtime_error(QStringLiteral("Input tensor at index %1 is empty.").arg(index).toStdString());
        const qint64 *buffer = set.int64Data.at(index).constData();
        return Ort::Value::CreateTensor<int64_t>(memoryInfo, const_cast<int64_t *>(reinterpret_cast<const int64_t *>(buffer)),
                                                 size_t(data.size()), reinterpret_cast<const int64_t *>(set.shapes.at(index).constData()),
                                                 size_t(shape.size()));
    }
    if (index < set.elementTypes.size() && set.elementTypes.at(index) == ZorModelTensor::UInt8) {
        QVector<quint8> data;
        set.getUInt8Data(index, shape, data);
        if (data.isEmpty())
            throw std::runtime_error(QStringLiteral("Input tensor at index %1 is empty.").arg(index).toStdString());
        const quint8 *buffer = set.uint8Data.at(index).constData();
        return Ort::Value::CreateTensor<uint8_t>(memoryInfo, const_cast<uint8_t *>(buffer), size_t(data.size()),
                                                 reinterpret_cast<const int64_t *>(set.shapes.at(index).constData()),
                                                 size_t(shape.size()));
    }
    QVector<float> data;
    set.getFloatData(index, shape, data);
    if (data.isEmpty())
        throw std::runtime_error(QStringLiteral("Input tensor at index %1 is empty.").arg(index).toStdString());
    const float *buffer = set.floatData.at(index).constData();
    return Ort::Value::CreateTensor<float>(memoryInfo, const_cast<float *>(buffer), size_t(data.size()),
                                           reinterpret_cast<const int64_t *>(set.shapes.at(index).constData()),
                                           size_t(shape.size()));
}

QVector<qint64> outputShape(const Ort::TensorTypeAndShapeInfo &info)
{
    const std::vector<int64_t> dims = info.GetShape();
    QVector<qint64> shape(int(dims.size()));
    std::copy(dims.begin(), dims.end(), shape.begin());
    return shape;
}

std::runtime_error notFloat(size_t index)
{
    return std::runtime_error(QStringLiteral("Output tensor at index %1 is not float type.").arg(index).toStdString());
}

void checkTensor(const Ort::Value &value, size_t index)
{
    if (!value.IsTensor())
        throw std::runtime_error(QStringLiteral("Output at index %1 is not a tensor.").arg(index).toStdString());
}

// A run's outputs copied out of the runtime's memory.
ZorModelTensor copiedOutputs(const std::vector<Ort::Value> &outputs)
{
    ZorModelTensor result;
    for (size_t j = 0; j < outputs.size(); ++j) {
        const Ort::Value &value = outputs[j];
        checkTensor(value, j);
        const auto info = value.GetTensorTypeAndShapeInfo();
        const size_t elements = info.GetElementCount();
        if (info.GetElementType() == ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8) {
            const uint8_t *bytes = value.GetTensorData<uint8_t>();
            QVector<quint8> buffer(static_cast<int>(elements));
            std::copy(bytes, bytes + elements, buffer.begin());
            result.addData(outputShape(info), buffer);
            continue;
        }
        if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
            throw notFloat(j);
        const float *data = value.GetTensorData<float>();
        QVector<float> buffer(static_cast<int>(elements));
        std::copy(data, data + elements, buffer.begin());
        result.addData(outputShape(info), buffer);
    }
    return result;
}

// A run's outputs as views of the runtime's memory, which `outputs` holds.
QVector<ZorModelRunner::OutputView> outputViews(const std::vector<Ort::Value> &outputs)
{
    QVector<ZorModelRunner::OutputView> views;
    for (size_t j = 0; j < outputs.size(); ++j) {
        const Ort::Value &value = outputs[j];
        checkTensor(value, j);
        const auto info = value.GetTensorTypeAndShapeInfo();
        if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
            throw notFloat(j);
        views.append({ outputShape(info), value.GetTensorData<float>(), qint64(info.GetElementCount()) });
    }
    return views;
}

// The smallest float input the session's declared shapes allow: a free batch
// of one and free sides of 32 (what a detection model's strides need). False
// when an input is not a float tensor of known rank.
bool smallestInputs(Ort::Session &session, ZorModelTensor &inputs)
{
    for (size_t i = 0; i < session.GetInputCount(); ++i) {
        const Ort::TypeInfo type = session.GetInputTypeInfo(i);
        if (type.GetONNXType() != ONNX_TYPE_TENSOR)
            return false;
        const auto info = type.GetTensorTypeAndShapeInfo();
        if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
            return false;
        constexpr qint64 kMaxElements = qint64(1) << 24;
        QVector<qint64> shape;
        qint64 elements = 1;
        for (const int64_t dim : info.GetShape()) {
            shape.append(dim > 0 ? dim : (shape.isEmpty() ? 1 : 32));
            if (shape.last() > kMaxElements / elements)
                return false; // no small run: a fixed side alone is too large
            elements *= shape.last();
        }
        if (shape.isEmpty())
            return false;
        inputs.addData(shape, QVector<float>(int(elements), 0.0f));
    }
    return inputs.count > 0;
}

} // namespace

namespace ZorModelRunnerDetail {

void descramble(QByteArray &bytes, const QByteArray &key)
{
    if (key.size() != 16)
        return;
    const int n = qMin(bytes.size(), kScrambledBytes);
    if (n == 0)
        return;
    char *data = bytes.data(); // detaches: the caller's array stays as it was
    for (int i = 0; i < n; ++i)
        data[i] = char(data[i] ^ key.at(i % 16));
}

} // namespace ZorModelRunnerDetail

// ---------------------------------------------------------------- private part

ZorModelRunnerPrivate::ZorModelRunnerPrivate()
{
    // The runtime and its environment wait for the first session.
    zorBoundTensorHeap();
    qInfo() << "[ZorModelRunnerPrivate::ZorModelRunnerPrivate] Private runner created.";
}

ZorModelRunnerPrivate::~ZorModelRunnerPrivate()
{
    QMutexLocker locker(&mutex);
    sessionCache.clear();
    delete statsAllocator;
}

namespace {

// Ends an environment, then lets go of the runtime it was made by.
struct EnvEnd
{
    mutable ZorOrtHold runtime;

    void operator()(Ort::Env *env) const
    {
        delete env;
        runtime.reset();
    }
};

} // namespace

std::shared_ptr<Ort::Env> ZorModelRunnerPrivate::createOnnxRuntimeEnv(bool sharedPool)
{
    qInfo() << "[ZorModelRunnerPrivate::createOnnxRuntimeEnv] Creating ONNX Runtime environment."
            << "sharedPool:" << sharedPool;
    ZorOrtHold runtime = zorHoldOnnxRuntime();
    if (!sharedPool)
        return std::shared_ptr<Ort::Env>(
            new Ort::Env(ORT_LOGGING_LEVEL_WARNING, "ZorModelRunnerPrivate", onnxRuntimeLogCallback, nullptr),
            EnvEnd{ runtime });
    OrtThreadingOptions *threadingOptions = nullptr;
    Ort::ThrowOnError(Ort::GetApi().CreateThreadingOptions(&threadingOptions));
    if (!threadingOptions)
        throw std::runtime_error("CreateThreadingOptions returned null.");
    // The runtime's own default count pins its threads to cores, which halves
    // the speed when other programs share those cores; a count without
    // pinning is given explicitly.
    // Idle pool threads sleep instead of spinning: on a desktop the cores are
    // shared, and spinning workers starve the very threads they wait for
    // (eight threads on a busy machine read five times slower than one).
    const int threads = zorModelRunnerThreadCount();
    std::shared_ptr<Ort::Env> env;
    try {
        Ort::ThrowOnError(Ort::GetApi().SetGlobalIntraOpNumThreads(threadingOptions, threads));
        // Runs go through a model's nodes in order: a pool for nodes at once
        // would only hold a thread per core that never works.
        Ort::ThrowOnError(Ort::GetApi().SetGlobalInterOpNumThreads(threadingOptions, 1));
        Ort::ThrowOnError(Ort::GetApi().SetGlobalSpinControl(threadingOptions, 0));
        env = std::shared_ptr<Ort::Env>(new Ort::Env(threadingOptions, onnxRuntimeLogCallback, nullptr,
                                                     ORT_LOGGING_LEVEL_WARNING, "ZorModelRunnerPrivate"),
                                        EnvEnd{ runtime });
    } catch (...) {
        Ort::GetApi().ReleaseThreadingOptions(threadingOptions);
        throw;
    }
    Ort::GetApi().ReleaseThreadingOptions(threadingOptions);
    qInfo() << "[ZorModelRunnerPrivate::createOnnxRuntimeEnv] ONNX Runtime environment created." << "env:"
            << static_cast<const void *>(env.get()) << "intraOpThreads:" << threads;
    return env;
}

std::shared_ptr<Ort::Env> ZorModelRunnerPrivate::environment(bool &sharedPool)
{
    const std::lock_guard<std::mutex> lock(envMutex);
    std::shared_ptr<Ort::Env> env = liveEnv.lock();
    if (!env) {
        // A pool started from a background thread would run at its lowest
        // priority for every later foreground call: the background's sessions
        // bring pools of their own, and foreground sessions made while this
        // environment lives do too.
        liveEnvSharedPool = !ZorModelRunner::isBackgroundThread();
        env = createOnnxRuntimeEnv(liveEnvSharedPool);
        liveEnv = env;
    }
    sharedPool = liveEnvSharedPool;
    return env;
}

void ZorModelRunnerPrivate::setSessionCacheCount(int count)
{
    QMutexLocker locker(&mutex);
    sessionCacheCount = count < 1 ? 0 : count;
    trimSessionCache();
}

void ZorModelRunnerPrivate::trimSessionCache()
{
    if (sessionCacheCount <= 0) {
        sessionCache.clear();
        return;
    }
    while (sessionCache.size() > sessionCacheCount)
        sessionCache.removeLast();
}

std::shared_ptr<Ort::Session> ZorModelRunnerPrivate::findCachedSession(const QString &key)
{
    if (sessionCacheCount <= 0 || key.isEmpty())
        return nullptr;
    for (int i = 0; i < sessionCache.size(); ++i) {
        if (sessionCache.at(i).key == key) {
            sessionCache.move(i, 0);
            return sessionCache.first().session;
        }
    }
    return nullptr;
}

void ZorModelRunnerPrivate::cacheSession(const QString &key, const std::shared_ptr<Ort::Session> &session,
                                         const QByteArray &digestedBytes, const QString &variant)
{
    if (sessionCacheCount <= 0 || key.isEmpty() || !session)
        return;
    for (int i = 0; i < sessionCache.size(); ++i) {
        if (sessionCache.at(i).key == key) {
            sessionCache.removeAt(i);
            break;
        }
    }
    sessionCache.prepend({ key, session, digestedBytes, variant });
    trimSessionCache();
}

QString ZorModelRunnerPrivate::knownDataKey(const QByteArray &modelBytes, const QString &variant) const
{
    // The entry holds a reference to its bytes, so while they are shared no
    // one can change them (a writer detaches first) and the digest still
    // holds. Bytes over foreign memory (capacity 0) are always hashed.
    if (modelBytes.capacity() < modelBytes.size())
        return QString();
    for (const SessionCacheEntry &entry : sessionCache) {
        if (!entry.digestedBytes.isEmpty() && entry.digestedBytes.constData() == modelBytes.constData()
            && entry.digestedBytes.size() == modelBytes.size() && entry.variant == variant)
            return entry.key;
    }
    return QString();
}

namespace {

// Ends a session, then lets go of the environment it was made in.
struct SessionEnd
{
    std::mutex *envMutex;
    mutable std::shared_ptr<Ort::Env> env;

    void operator()(Ort::Session *session) const
    {
        delete session;
        const std::lock_guard<std::mutex> lock(*envMutex);
        env.reset();
    }
};

} // namespace

std::vector<std::pair<const char *, const char *>> zorSessionWaitOptions()
{
    return { { "session.intra_op.allow_spinning", "0" }, { "session.inter_op.allow_spinning", "0" } };
}

namespace {

std::mutex savedFormMutex;
QString savedFormFolderPath;        // guarded by savedFormMutex
ZorModelSessionCounts sessionCounts; // guarded by savedFormMutex

template<typename Change>
void countSession(Change change)
{
    const std::lock_guard<std::mutex> lock(savedFormMutex);
    change(sessionCounts);
}

// What a saved form depends on besides the model and the processor.
QByteArray savedFormSettings()
{
    return "runtime=" + zorOnnxRuntimeVersion() + ";optimisation=all";
}

} // namespace

ZorModelSessionCounts zorModelSessionCounts()
{
    const std::lock_guard<std::mutex> lock(savedFormMutex);
    return sessionCounts;
}

Ort::Session *ZorModelRunnerPrivate::sessionOfSavedForm(Ort::Env &env, const QString &folder, const QByteArray &key,
                                                       const QByteArray &scrambleKey, qint64 modelSize,
                                                       Ort::SessionOptions &options, bool &saveAgain)
{
    ZorModelSavedForm::Found found = ZorModelSavedForm::Found::Nothing;
    const QByteArray saved = ZorModelSavedForm::load(folder, key, scrambleKey, modelSize, found);
    saveAgain = found != ZorModelSavedForm::Found::Unreadable;
    if (saved.isEmpty()) {
        if (found == ZorModelSavedForm::Found::Unusable) {
            ZorModelSavedForm::discard(folder, key);
            countSession([](ZorModelSessionCounts &c) { ++c.savedFormsRejected; });
        }
        return nullptr;
    }
    // The form holds the optimised graph: passes again would find nothing.
    options.SetGraphOptimizationLevel(ORT_DISABLE_ALL);
    try {
        auto *session = new Ort::Session(env, saved.constData(), size_t(saved.size()), options);
        countSession([](ZorModelSessionCounts &c) { ++c.fromSavedForm; });
        return session;
    } catch (const Ort::Exception &e) {
        qWarning() << "[ZorModelRunnerPrivate::sessionOfSavedForm] The runtime refused a saved model form;"
                   << "the shipped model serves:" << e.what();
    }
    ZorModelSavedForm::discard(folder, key);
    countSession([](ZorModelSessionCounts &c) { ++c.savedFormsRejected; });
    return nullptr;
}

std::shared_ptr<Ort::Session> ZorModelRunnerPrivate::createSession(const QByteArray &modelBytes,
                                                                   const QByteArray &scrambleKey,
                                                                   bool singleThreaded, int ownThreads)
{
    bool sharedPool = false;
    const std::shared_ptr<Ort::Env> env = environment(sharedPool);
    Ort::SessionOptions options;
    options.SetLogId("ZorOcrRecInfer");
    options.SetLogSeverityLevel(4);
    if (!singleThreaded && ownThreads == 0 && !sharedPool)
        ownThreads = zorModelRunnerThreadCount();
    if (singleThreaded || ownThreads > 0) {
        // One intra-op thread makes no pool: every run works on its caller's
        // thread. More make a pool of the session's own, whose threads start
        // here and so take the priority of the thread that makes it.
        options.SetIntraOpNumThreads(singleThreaded ? 1 : ownThreads);
        options.SetInterOpNumThreads(1);
    } else {
        options.DisablePerSessionThreads();
    }
    for (const auto &[key, value] : zorSessionWaitOptions())
        options.AddConfigEntry(key, value);
    // A detection tile's activations (about 130 MB) come and go in blocks of
    // 1 to 30 MB; through malloc they scattered over the runner's heaps and
    // stayed resident, and a recognition run paid a fifth of its time for
    // fresh pages. The arena reuses its own blocks and hands them back at the
    // end of a run unless the caller keeps them for its next (see runOnce).
    options.EnableCpuMemArena();
    options.DisableMemPattern();
    options.AddConfigEntry("session.use_env_allocators", "1");

    QString folder = ZorModelRunner::savedFormFolder();
    if (!folder.isEmpty() && !ZorModelSavedForm::usableFolder(folder))
        folder.clear();
    const QByteArray key = folder.isEmpty() ? QByteArray() : ZorModelSavedForm::keyFor(modelBytes, savedFormSettings());
    bool saveAgain = !folder.isEmpty();
    Ort::Session *session = folder.isEmpty()
        ? nullptr
        : sessionOfSavedForm(*env, folder, key, scrambleKey, modelBytes.size(), options, saveAgain);
    if (!session) {
        options.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
        const QString scratch = saveAgain ? ZorModelSavedForm::scratchPath(folder) : QString();
        if (!scratch.isEmpty()) {
            const QByteArray path = QFile::encodeName(scratch);
            options.SetOptimizedModelFilePath(path.constData());
            try {
                session = new Ort::Session(*env, modelBytes.constData(), size_t(modelBytes.size()), options);
            } catch (const Ort::Exception &e) {
                // Perhaps only the saving failed: the model is tried once more without it.
                qWarning() << "[ZorModelRunnerPrivate::createSession] Session with its form saved failed:" << e.what();
                QFile::remove(scratch);
                Ort::SessionOptions again = options.Clone();
                again.SetOptimizedModelFilePath("");
                session = new Ort::Session(*env, modelBytes.constData(), size_t(modelBytes.size()), again);
            }
            if (ZorModelSavedForm::save(folder, key, scratch, scrambleKey))
                countSession([](ZorModelSessionCounts &c) { ++c.savedFormsWritten; });
        } else {
            session = new Ort::Session(*env, modelBytes.constData(), size_t(modelBytes.size()), options);
        }
        countSession([](ZorModelSessionCounts &c) { ++c.optimised; });
    }
    // The session keeps its environment alive; the last to end releases it.
    return std::shared_ptr<Ort::Session>(session, SessionEnd{ &envMutex, env });
}

QMap<QString, QString> ZorModelRunnerPrivate::readMetadata(Ort::Session &session, const QStringList &keys) const
{
    QMap<QString, QString> metadata;
    if (keys.isEmpty())
        return metadata;
    Ort::AllocatorWithDefaultOptions allocator;
    Ort::ModelMetadata modelMetadata = session.GetModelMetadata();
    for (const QString &key : keys) {
        try {
            const QByteArray utf8 = key.toUtf8();
            Ort::AllocatedStringPtr value = modelMetadata.LookupCustomMetadataMapAllocated(utf8.constData(), allocator);
            metadata.insert(key, value ? QString::fromUtf8(value.get()) : QString());
        } catch (const Ort::Exception &e) {
            qWarning() << "Failed to get metadata for key:" << key << ", error:" << e.what();
        }
    }
    return metadata;
}

QVector<QVector<qint64>> ZorModelRunnerPrivate::declaredOutputShapes(Ort::Session &session) const
{
    QVector<QVector<qint64>> shapes;
    for (size_t i = 0; i < session.GetOutputCount(); ++i) {
        const Ort::TypeInfo type = session.GetOutputTypeInfo(i);
        QVector<qint64> shape;
        if (type.GetONNXType() == ONNX_TYPE_TENSOR) {
            for (int64_t dim : type.GetTensorTypeAndShapeInfo().GetShape())
                shape.append(qint64(dim));
        }
        shapes.append(shape);
    }
    return shapes;
}

std::vector<Ort::Value> ZorModelRunnerPrivate::runOnce(Ort::Session &session, const ZorModelTensor &inputs,
                                                       bool shrinkArena) const
{
    Ort::AllocatorWithDefaultOptions allocator;
    const size_t inputCount = session.GetInputCount();
    const size_t outputCount = session.GetOutputCount();
    std::vector<Ort::AllocatedStringPtr> nameHolders;
    std::vector<const char *> inputNames;
    std::vector<const char *> outputNames;
    for (size_t i = 0; i < inputCount; ++i) {
        nameHolders.push_back(session.GetInputNameAllocated(i, allocator));
        inputNames.push_back(nameHolders.back().get());
    }
    for (size_t i = 0; i < outputCount; ++i) {
        nameHolders.push_back(session.GetOutputNameAllocated(i, allocator));
        outputNames.push_back(nameHolders.back().get());
    }
    if (inputs.count != qint64(inputCount)) {
        throw std::runtime_error(QStringLiteral("Model input count mismatch. Model expects %1 inputs, but got %2.")
                                     .arg(inputCount)
                                     .arg(inputs.count)
                                     .toStdString());
    }

    const Ort::MemoryInfo memoryInfo = Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeCPU);
    std::vector<Ort::Value> inputValues;
    for (size_t i = 0; i < inputCount; ++i)
        inputValues.push_back(makeInputTensor(inputs, int(i), memoryInfo));

    Ort::RunOptions runOptions;
    if (shrinkArena)
        runOptions.AddConfigEntry("memory.enable_memory_arena_shrinkage", "cpu:0");
    return session.Run(runOptions, inputNames.data(), inputValues.data(), inputValues.size(), outputNames.data(),
                       outputNames.size());
}

void ZorModelRunnerPrivate::noteKeptMemory(const std::shared_ptr<Ort::Session> &session)
{
    QMutexLocker locker(&mutex);
    // Sessions that ended since took their memory with them.
    keptMemory.erase(std::remove_if(keptMemory.begin(), keptMemory.end(),
                                    [](const std::weak_ptr<Ort::Session> &kept) { return kept.expired(); }),
                     keptMemory.end());
    for (const std::weak_ptr<Ort::Session> &kept : keptMemory) {
        if (kept.lock() == session)
            return;
    }
    keptMemory.append(session);
}

bool ZorModelRunnerPrivate::holdsWorkingMemory() const
{
    QMutexLocker locker(&mutex);
    return std::any_of(keptMemory.cbegin(), keptMemory.cend(),
                       [](const std::weak_ptr<Ort::Session> &kept) { return !kept.expired(); });
}

void ZorModelRunnerPrivate::handBackWorkingMemory()
{
    QList<std::weak_ptr<Ort::Session>> kept;
    {
        QMutexLocker locker(&mutex);
        kept.swap(keptMemory);
    }
    int handedBack = 0;
    for (const std::weak_ptr<Ort::Session> &weak : kept) {
        const std::shared_ptr<Ort::Session> session = weak.lock();
        if (!session)
            continue; // gone from the cache and from every caller: its memory went with it
        ZorModelTensor inputs;
        try {
            if (!smallestInputs(*session, inputs)) {
                qWarning() << "[ZorModelRunnerPrivate::handBackWorkingMemory] No smallest input for a session;"
                           << "its memory stays until its next run.";
                continue;
            }
            runOnce(*session, inputs, true);
            ++handedBack;
        } catch (const std::exception &e) {
            qWarning() << "[ZorModelRunnerPrivate::handBackWorkingMemory] Hand-back run failed:" << e.what();
        }
    }
    zorReleaseFreedHeap();
    qInfo() << "[ZorModelRunnerPrivate::handBackWorkingMemory] Working memory handed back." << "sessions:" << handedBack;
}

int ZorModelRunnerPrivate::cachedSessionCount() const
{
    QMutexLocker locker(&mutex);
    return sessionCache.size();
}

qint64 ZorModelRunnerPrivate::heldModelBytes() const
{
    QMutexLocker locker(&mutex);
    qint64 bytes = 0;
    for (const SessionCacheEntry &entry : sessionCache)
        bytes += entry.digestedBytes.size();
    return bytes;
}

void ZorModelRunnerPrivate::releaseSessions()
{
    QList<SessionCacheEntry> dropped;
    {
        QMutexLocker locker(&mutex);
        dropped.swap(sessionCache);
        keptMemory.clear();
    }
    const int count = dropped.size();
    dropped.clear(); // outside the lock: ending a session joins its threads
    zorReleaseFreedHeap();
    qInfo() << "[ZorModelRunnerPrivate::releaseSessions] Sessions released." << "sessions:" << count;
}

void ZorModelRunnerPrivate::logMemoryStats(const QString &phase) const
{
    if (!statsAllocator)
        return;
    QString stats;
    try {
        stats = statsAllocator->statsText();
    } catch (const std::exception &e) {
        stats = QStringLiteral("stats_error=%1").arg(QString::fromUtf8(e.what()));
    }
    qDebug().noquote() << "[ZorModelRunnerPrivate::run] memory" << QStringLiteral("phase=%1").arg(phase) << stats;
}

std::shared_ptr<Ort::Session> ZorModelRunnerPrivate::session(const ZorModelRunner::Params &params, QString &outcome)
{
    const QString safePath = SafePathForLog(params.modelPath);
    const bool ownPool = !params.singleThreaded && ZorModelRunner::isBackgroundThread();
    QString variant = params.singleThreaded ? QStringLiteral("|single")
                                            : (ownPool ? QStringLiteral("|background") : QString());
    if (params.sessionCopy > 0)
        variant += QStringLiteral("|copy%1").arg(params.sessionCopy);
    int cacheCount = 0;
    {
        QMutexLocker locker(&mutex);
        cacheCount = sessionCacheCount;
    }
    CacheKey cacheKey;
    if (cacheCount >= 1 && params.modelData.isEmpty() && !params.modelPath.isEmpty()
        && QFileInfo::exists(params.modelPath)) {
        cacheKey = pathCacheKey(params.modelPath, params.decryptKey);
        cacheKey.key += variant;
        cacheKey.logForm += variant;
    }
    // Plain bytes handed in before find their session without being hashed again.
    std::shared_ptr<Ort::Session> session;
    // A key known before the model is read (its path) is claimed here: the
    // calls that want it meanwhile wait for this one's session instead of
    // reading and decrypting the model each.
    bool claimed = false;
    {
        QMutexLocker locker(&mutex);
        if (cacheKey.key.isEmpty() && cacheCount >= 1 && !params.modelData.isEmpty() && params.decryptKey.isEmpty()) {
            const QString known = knownDataKey(params.modelData, variant);
            if (!known.isEmpty())
                cacheKey = { known, known };
        }
        session = findCachedSession(cacheKey.key);
        while (!session && !cacheKey.key.isEmpty() && sessionsInMaking.contains(cacheKey.key)) {
            sessionMade.wait(&mutex);
            session = findCachedSession(cacheKey.key);
        }
        if (!session && !cacheKey.key.isEmpty()) {
            sessionsInMaking.insert(cacheKey.key);
            claimed = true;
        }
    }
    // Whatever the making ends in (a model that cannot be read included),
    // the calls waiting for it go on.
    QString madeKey = cacheKey.key;
    const auto made = qScopeGuard([this, &madeKey] {
        if (madeKey.isEmpty())
            return;
        QMutexLocker again(&mutex);
        sessionsInMaking.remove(madeKey);
        sessionMade.wakeAll();
    });
    if (!claimed)
        madeKey.clear();
    if (session) {
        qDebug() << "[ZorModelRunnerPrivate::inference] Using cached ONNX Runtime session." << "cacheKey:"
                << cacheKey.logForm;
        return session;
    }
    QByteArray modelBytes = params.modelData;
    if (modelBytes.isEmpty()) {
        QFile file(params.modelPath);
        if (!file.open(QIODevice::ReadOnly)) {
            outcome = QStringLiteral("model-open-failed");
            qWarning() << "[ZorModelRunnerPrivate::inference] Failed to open model file:" << safePath;
            // The message reaches log lines, so it names the file in its privacy form.
            const QString shownPath = params.modelPath.isEmpty() ? QString() : safePath;
            throw std::runtime_error(QStringLiteral("Failed to open model file: %1").arg(shownPath).toStdString());
        }
        modelBytes = file.readAll();
        qInfo() << "[ZorModelRunnerPrivate::inference] Loaded model file." << "modelPath:" << safePath
                << "modelDataSize:" << modelBytes.size();
    }
    if (!params.decryptKey.isEmpty()) {
        qInfo() << "[ZorModelRunnerPrivate::inference] Decrypting model data." << "modelPath:" << safePath
                << "modelDataSize:" << modelBytes.size();
        ZorModelRunnerDetail::descramble(modelBytes, params.decryptKey.toUtf8());
    }
    bool dataKey = false;
    QMutexLocker locker(&mutex);
    if (cacheKey.key.isEmpty() && cacheCount >= 1 && !modelBytes.isEmpty()) {
        dataKey = true;
        const QString known = knownDataKey(modelBytes, variant);
        if (known.isEmpty()) {
            cacheKey = dataCacheKey(modelBytes);
            cacheKey.key += variant;
            cacheKey.logForm += variant;
        } else {
            cacheKey = { known, known };
        }
    }
    if (!claimed) {
        // A key known only from the bytes (the data handed in, hashed).
        session = findCachedSession(cacheKey.key);
        while (!session && !cacheKey.key.isEmpty() && sessionsInMaking.contains(cacheKey.key)) {
            sessionMade.wait(&mutex);
            session = findCachedSession(cacheKey.key);
        }
        if (!session && !cacheKey.key.isEmpty()) {
            sessionsInMaking.insert(cacheKey.key);
            madeKey = cacheKey.key;
        }
    }
    locker.unlock();
    if (session) {
        qInfo() << "[ZorModelRunnerPrivate::inference] Using cached ONNX Runtime session after loading model data."
                << "cacheKey:" << cacheKey.logForm;
        return session;
    }
    qInfo() << "[ZorModelRunnerPrivate::inference] Creating new ONNX Runtime session for model."
            << "cacheEnabled:" << !cacheKey.key.isEmpty() << "cacheKey:" << cacheKey.logForm << "modelPath:" << safePath
            << "modelDataSize:" << modelBytes.size() << "singleThreaded:" << params.singleThreaded
            << "ownPool:" << ownPool;
    session = createSession(modelBytes, params.decryptKey.toUtf8(), params.singleThreaded,
                            ownPool ? ZorModelRunner::kBackgroundThreads : 0);
    locker.relock();
    cacheSession(cacheKey.key, session, dataKey ? modelBytes : QByteArray(), variant);
    locker.unlock();
    qInfo() << "[ZorModelRunnerPrivate::inference] ONNX Runtime session ready." << "session:"
            << static_cast<const void *>(session.get()) << "cacheKey:" << cacheKey.logForm;
    return session;
}

ZorModelRunner::Result ZorModelRunnerPrivate::inference(const ZorModelRunner::Params &params)
{
    ZorModelRunner::Result result;

    // The closing memory line is written however the call ends.
    QString outcome = QStringLiteral("finished");
    logMemoryStats(QStringLiteral("task start"));
    struct StatsAtEnd
    {
        const ZorModelRunnerPrivate *runner;
        const QString &outcome;
        ~StatsAtEnd() { runner->logMemoryStats(QStringLiteral("task end (%1)").arg(outcome)); }
    } statsAtEnd{ this, outcome };

    const QString safePath = SafePathForLog(params.modelPath);
    const qint64 inputBytes = tensorBytes(params.inputTensors);
    qDebug() << "[ZorModelRunnerPrivate::inference] Starting inference." << "modelPath:" << safePath
            << "modelDataSize:" << params.modelData.size() << "inputTensorCount:" << params.inputTensors.size()
            << "inputTensorBytes:" << inputBytes << "metadataKeyCount:" << params.metadataKeys.size()
            << "sessionCacheCount:" << sessionCacheCount << "singleThreaded:" << params.singleThreaded;

    if (params.cancelCallback && params.cancelCallback()) {
        outcome = QStringLiteral("canceled");
        qDebug() << "[ZorModelRunnerPrivate::inference] Inference canceled before session creation.";
        return result;
    }

    // Runs share the session outside the lock: the runtime allows concurrent
    // runs of one session, and a session dropped from the cache meanwhile
    // lives on in this reference.
    // The lock guards the cache alone: a session is made outside it. A call
    // waits only for a session of its own key being made, never for one a
    // background thread of the lowest priority is making (those have a key
    // of their own).
    std::shared_ptr<Ort::Session> session = this->session(params, outcome);
    result.metadata = readMetadata(*session, params.metadataKeys);
    result.declaredOutputShapes = declaredOutputShapes(*session);
    int cachedSessions = 0;
    {
        QMutexLocker locker(&mutex);
        cachedSessions = sessionCache.size();
    }

    bool wasCanceled = false;
    for (const ZorModelTensor &inputs : params.inputTensors) {
        if (params.cancelCallback && params.cancelCallback()) {
            wasCanceled = true;
            outcome = QStringLiteral("canceled");
            break;
        }
        const std::vector<Ort::Value> outputs = runOnce(*session, inputs, !params.keepWorkingMemory);
        if (params.readOutputs)
            params.readOutputs(outputViews(outputs));
        else
            result.outputTensors.append(copiedOutputs(outputs));
    }
    if (params.keepWorkingMemory && !params.inputTensors.isEmpty())
        noteKeptMemory(session);

    qDebug() << "[ZorModelRunnerPrivate::inference] Finished inference." << "inputTensorCount:"
            << params.inputTensors.size() << "inputTensorBytes:" << inputBytes << "outputTensorCount:"
            << result.outputTensors.size() << "outputTensorBytes:" << tensorBytes(result.outputTensors)
            << "wasCanceled:" << wasCanceled << "sessionUseCountBeforeReturn:" << session.use_count()
            << "cachedSessionCount:" << cachedSessions;
    return result;
}

// ---------------------------------------------------------------- public face

ZorModelRunner::ZorModelRunner()
{
    qRegisterMetaType<ZorModelTensor>("ZorModelTensor");
    qRegisterMetaType<QVector<ZorModelTensor>>("QVector<ZorModelTensor>");
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString, QString>");
    qInfo() << "[ZorModelRunner::ZorModelRunner] Initializing ONNX Runtime runner.";
    try {
        d = std::make_unique<ZorModelRunnerPrivate>();
        qInfo() << "[ZorModelRunner::ZorModelRunner] ONNX Runtime runner initialized." << "private:"
                << static_cast<const void *>(d.get());
    } catch (const Ort::Exception &e) {
        qWarning() << "[ZorModelRunner::ZorModelRunner] Failed to initialize ONNX Runtime:" << e.what();
    } catch (const std::exception &e) {
        qWarning() << "[ZorModelRunner::ZorModelRunner] Failed to initialize:" << e.what();
    } catch (...) {
        qWarning() << "[ZorModelRunner::ZorModelRunner] Failed to initialize with unknown exception.";
    }
}

ZorModelRunner::~ZorModelRunner() = default;

ZorModelRunner *ZorModelRunner::getInstance()
{
    // Never destroyed: sessions and the environment go with the process.
    static ZorModelRunner *instance = new ZorModelRunner;
    return instance;
}

void ZorModelRunner::setSessionCacheCount(int count)
{
    zorNoteOnnxRuntimeThread();
    ZorModelRunner *runner = getInstance();
    if (!runner->d) {
        qWarning() << "[ZorModelRunner::setSessionCacheCount] ZorModelRunner is not initialized.";
        return;
    }
    runner->d->setSessionCacheCount(count);
}

void ZorModelRunner::setSavedFormFolder(const QString &folder)
{
    const std::lock_guard<std::mutex> lock(savedFormMutex);
    savedFormFolderPath = folder;
}

QString ZorModelRunner::savedFormFolder()
{
    const std::lock_guard<std::mutex> lock(savedFormMutex);
    return savedFormFolderPath;
}

bool ZorModelRunner::holdsWorkingMemory() const
{
    return d && d->holdsWorkingMemory();
}

void ZorModelRunner::handBackWorkingMemory()
{
    zorNoteOnnxRuntimeThread();
    if (d)
        d->handBackWorkingMemory();
}

namespace {

thread_local bool backgroundThread = false;

} // namespace

int ZorModelRunner::threadCount()
{
    const int threads = zorModelRunnerThreadCount();
    return backgroundThread ? qMin(threads, kBackgroundThreads) : threads;
}

void ZorModelRunner::makeThisThreadBackground()
{
    if (backgroundThread)
        return;
    getInstance();
    backgroundThread = true;
    zorLowerThisThreadPriority();
}

bool ZorModelRunner::isBackgroundThread()
{
    return backgroundThread;
}

int ZorModelRunner::cachedSessionCount() const
{
    return d ? d->cachedSessionCount() : 0;
}

qint64 ZorModelRunner::heldModelBytes() const
{
    return d ? d->heldModelBytes() : 0;
}

void ZorModelRunner::releaseSessions()
{
    zorNoteOnnxRuntimeThread();
    if (d)
        d->releaseSessions();
}

void ZorModelRunner::releaseFreedMemory()
{
    zorReleaseFreedHeap();
}

ZorModelRunner::Result ZorModelRunner::inference(const Params &params)
{
    zorNoteOnnxRuntimeThread();
    if (!d) {
        qWarning() << "[ZorModelRunner::inference] ZorModelRunner is not initialized.";
        // A runtime that could not be loaded is the usual cause: its reason is the message.
        zorHoldOnnxRuntime();
        throw std::runtime_error("ZorModelRunner is not initialized.");
    }
    const QString safePath = SafePathForLog(params.modelPath);
    try {
        return d->inference(params);
    } catch (const Ort::Exception &e) {
        qWarning() << "[ZorModelRunner::inference] ONNX Runtime inference failed:" << e.what() << "modelPath:"
                   << safePath << "modelDataSize:" << params.modelData.size();
        throw;
    } catch (const std::exception &e) {
        qWarning() << "[ZorModelRunner::inference] Inference failed:" << e.what() << "modelPath:" << safePath
                   << "modelDataSize:" << params.modelData.size();
        throw;
    } catch (...) {
        qWarning() << "[ZorModelRunner::inference] Inference failed with unknown exception." << "modelPath:"
                   << safePath << "modelDataSize:" << params.modelData.size();
        throw;
    }
}
