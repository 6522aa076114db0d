#pragma once

// The program's modules, loaded on first use: lib/zorbel/modules beside the
// program's bin folder, as installed and as built (the tests' folder is a
// sibling of bin too).

#include "zorutils_export.h"

#include <QString>

// The full path of module `fileName` for a program in `applicationFolder`.
ZORUTILS_EXPORT QString zorModulePath(const QString &applicationFolder, const QString &fileName);
// The same for the running program.
ZORUTILS_EXPORT QString zorModulePath(const QString &fileName);
