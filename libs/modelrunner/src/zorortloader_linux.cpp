#include "zorortloader_p.h"
#include "zorort_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace {

constexpr const char *kRuntimeName = "libonnxruntime.so.1";
constexpr uint32_t kApiVersion = 23;

using GetApiBase = const OrtApiBase *(*)();

// The folder of the library this function lives in.
QString ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&ownFolder), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// What to hand dlopen: the runtime beside the runner, the one this build
// ships, and never a bare name: the system's search would take whatever
// libonnxruntime.so.1 another package or LD_LIBRARY_PATH put on it.
// Empty when the runner's own folder is unknown.
QByteArray runtimeFile()
{
    const QString folder = ownFolder();
    return folder.isEmpty() ? QByteArray() : QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kRuntimeName)));
}

// The runtime reports to its maker and keeps a device id, an event store and
// session files under the home's cache, the temporary folder or, when those
// fail, the working folder. It reads the switch when its environment is
// made; set before it is loaded, it writes none of them.
void turnOffRuntimeTelemetry()
{
    qputenv("ORT_DISABLE_TELEMETRY", "1");
}

void *openRuntime(const QByteArray &file, QString *reason)
{
    if (file.isEmpty()) {
        *reason = QStringLiteral("the model runner's own folder is unknown");
        return nullptr;
    }
    if (void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL))
        return handle;
    *reason = QString::fromLocal8Bit(dlerror());
    return nullptr;
}

// The API table of an opened runtime, or null with the reason.
const OrtApi *apiOf(void *handle, QString *reason)
{
    const auto entry = reinterpret_cast<GetApiBase>(dlsym(handle, "OrtGetApiBase"));
    if (!entry) {
        *reason = QStringLiteral("%1 has no OrtGetApiBase").arg(QString::fromLatin1(kRuntimeName));
        return nullptr;
    }
    const OrtApiBase *base = entry();
    const OrtApi *api = base ? base->GetApi(kApiVersion) : nullptr;
    if (!api)
        *reason = QStringLiteral("ONNX Runtime %1 lacks API version %2")
                      .arg(QString::fromUtf8(base ? base->GetVersionString() : "?"))
                      .arg(kApiVersion);
    return api;
}

struct Library
{
    std::mutex mutex;
    std::weak_ptr<const OrtApi> loaded;
    QByteArray file;  // as it was opened
    QString failure; // a runtime that could not be loaded stays so
    QByteArray version; // of the runtime loaded last
    bool exitHooked = false;
    bool applicationHooked = false;
    bool ending = false; // the program ends: the runtime stays until the process goes
};

Library &library()
{
    static Library *instance = new Library; // holds may end during exit
    return *instance;
}

void noteTheProgramEnds()
{
    Library &lib = library();
    const std::lock_guard<std::mutex> lock(lib.mutex);
    lib.ending = true;
}

// With the mutex held, once a runtime is loaded. The application object
// goes before the exit starts; the exit's own handlers run in the reverse
// order of their making, so one made after the runtime's comes before the
// runtime's teardown made with it (not before what the runtime makes later).
void hookTheProgramsEnd(Library &lib)
{
    if (!lib.applicationHooked && QCoreApplication::instance()) {
        lib.applicationHooked = true;
        qAddPostRoutine(&noteTheProgramEnds);
    }
    if (!lib.exitHooked) {
        lib.exitHooked = true;
        std::atexit(&noteTheProgramEnds);
    }
}

// Unloads the runtime when its last hold ends. A hold taken meanwhile opened
// the same library again, so it stays mapped for that one.
struct Unload
{
    void *handle;
    void operator()(const OrtApi *) const
    {
        const std::lock_guard<std::mutex> lock(library().mutex);
        if (!library().ending)
            dlclose(handle);
    }
};

} // namespace

ZorOrtHold zorHoldOnnxRuntime()
{
    Library &lib = library();
    const std::lock_guard<std::mutex> lock(lib.mutex);
    if (ZorOrtHold hold = lib.loaded.lock())
        return hold;
    if (lib.failure.isEmpty()) {
        QString why;
        if (lib.file.isEmpty()) {
            lib.file = runtimeFile();
            turnOffRuntimeTelemetry();
        }
        if (void *handle = openRuntime(lib.file, &why)) {
            if (const OrtApi *api = apiOf(handle, &why)) {
                Ort::InitApi(api);
                const auto entry = reinterpret_cast<GetApiBase>(dlsym(handle, "OrtGetApiBase"));
                lib.version = QByteArray(entry()->GetVersionString());
                hookTheProgramsEnd(lib);
                ZorOrtHold hold(api, Unload{ handle });
                lib.loaded = hold;
                return hold;
            }
            dlclose(handle);
        }
        lib.failure = QStringLiteral("The model runtime (%1) could not be loaded: %2")
                          .arg(QString::fromLatin1(kRuntimeName), why);
    }
    throw std::runtime_error(lib.failure.toStdString());
}

namespace {

// Closing the runtime once more, while no hold uses it, lets the system
// unload it now that no live thread pins it.
struct UnloadAtThreadEnd
{
    ~UnloadAtThreadEnd()
    {
        Library &lib = library();
        const std::lock_guard<std::mutex> lock(lib.mutex);
        if (lib.file.isEmpty() || !lib.loaded.expired() || lib.ending)
            return;
        if (void *handle = dlopen(lib.file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
            dlclose(handle);
    }
};

} // namespace

void zorNoteOnnxRuntimeThread()
{
    // Made before the runtime's own per-thread data, so it ends after it.
    static thread_local UnloadAtThreadEnd atEnd;
    Q_UNUSED(atEnd);
}

QByteArray zorOnnxRuntimeVersion()
{
    Library &lib = library();
    const std::lock_guard<std::mutex> lock(lib.mutex);
    return lib.version;
}

void zorOrtInitApi()
{
    static std::mutex mutex;
    static ZorOrtHold hold;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!hold)
        hold = zorHoldOnnxRuntime();
}
