#include "zorscriptengineloader.h"

#include "zormodulepath.h"

#include <QFileInfo>
#include <QPluginLoader>

namespace ZorScriptEngineLoader {

QString moduleFileName()
{
    return QStringLiteral("libzorbel-scriptengine.so");
}

QString modulePath(const QString &applicationFolder)
{
    return zorModulePath(applicationFolder, moduleFileName());
}

std::unique_ptr<ZorScriptEngine> createEngine(const QString &path, QString *reason)
{
    if (!QFileInfo::exists(path)) {
        *reason = QStringLiteral("The script engine module is missing: %1").arg(path);
        return nullptr;
    }
    // Never unloaded: the engines it makes may live until the process ends.
    QPluginLoader loader(path);
    auto *module = qobject_cast<ZorScriptEngineModule *>(loader.instance());
    if (!module) {
        *reason = QStringLiteral("The script engine module could not be loaded: %1").arg(loader.errorString());
        return nullptr;
    }
    std::unique_ptr<ZorScriptEngine> engine = module->createEngine();
    if (!engine)
        *reason = QStringLiteral("The script engine could not get the memory it needs");
    return engine;
}

std::unique_ptr<ZorScriptEngine> createEngine(QString *reason)
{
    return createEngine(zorModulePath(moduleFileName()), reason);
}

} // namespace ZorScriptEngineLoader
