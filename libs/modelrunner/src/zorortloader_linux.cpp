#include "zorortloader_p.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

constexpr const char *kRuntimeName = "libonnxruntime.so.1";

using GetApiBase = const OrtApiBase *(*)();

// The folder of the library this function lives in.
QString ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&ownFolder), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

void *openRuntime(QString *reason)
{
    const QString folder = ownFolder();
    if (!folder.isEmpty()) {
        const QString beside = QDir(folder).filePath(QString::fromLatin1(kRuntimeName));
        if (QFileInfo::exists(beside)) {
            if (void *handle = dlopen(QFile::encodeName(beside).constData(), RTLD_NOW | RTLD_LOCAL))
                return handle;
            *reason = QString::fromLocal8Bit(dlerror());
            return nullptr;
        }
    }
    if (void *handle = dlopen(kRuntimeName, RTLD_NOW | RTLD_LOCAL))
        return handle;
    *reason = QString::fromLocal8Bit(dlerror());
    return nullptr;
}

} // namespace

const OrtApiBase *zorLoadOnnxRuntime(QString *reason)
{
    struct Loaded
    {
        const OrtApiBase *base = nullptr;
        QString failure;
    };
    static const Loaded loaded = [] {
        Loaded result;
        QString why;
        if (void *handle = openRuntime(&why)) {
            if (const auto entry = reinterpret_cast<GetApiBase>(dlsym(handle, "OrtGetApiBase")))
                result.base = entry();
            else
                why = QStringLiteral("%1 has no OrtGetApiBase").arg(QString::fromLatin1(kRuntimeName));
        }
        if (!result.base)
            result.failure = QStringLiteral("The model runtime (%1) could not be loaded: %2")
                                 .arg(QString::fromLatin1(kRuntimeName), why);
        return result;
    }();
    if (!loaded.base && reason)
        *reason = loaded.failure;
    return loaded.base;
}
