#pragma once

// Finds and loads the script engine module on first use: "<name>" in
// lib/zorbel/modules beside the program's bin folder, as installed and as
// built (the tests' folder is a sibling of bin).

#include "zorscriptengine.h"

#include <QString>

#include <memory>

namespace ZorScriptEngineLoader {

// The module's file name.
QString moduleFileName();
// The module's full path for a program in `applicationFolder`.
QString modulePath(const QString &applicationFolder);
// A new engine from the module at `path`, or null with the reason.
std::unique_ptr<ZorScriptEngine> createEngine(const QString &path, QString *reason);
// A new engine from the program's module.
std::unique_ptr<ZorScriptEngine> createEngine(QString *reason);

} // namespace ZorScriptEngineLoader
