#pragma once

// A feature whose libraries load on first use (cmake/ZorLazyLink.cmake) asks
// here before its first call into them: a library that cannot be loaded is
// told to the user, in the words of the feature that needs it, and the
// program carries on instead of ending in the stubs.

#include "zorutils_export.h"

#include <QString>

#include <functional>
#include <initializer_list>

struct ZorLazyLibrary;

namespace ZorMissingLibrary {

// Loads the libraries now, in order, once each. Empty when they are loaded,
// else "<feature> needs <what> (<file>), which could not be loaded:
// <the loader's message>" for the first that cannot be.
ZORUTILS_EXPORT QString missingMessage(std::initializer_list<ZorLazyLibrary *> libraries, const QString &feature,
                                       const QString &what);

// missingMessage, and when a library is missing the message goes to the log
// and to the user through the program's notice. True when they are loaded.
ZORUTILS_EXPORT bool ensure(std::initializer_list<ZorLazyLibrary *> libraries, const QString &feature,
                            const QString &what);

// ensure for a feature asked often (each capture, each sealed value): the
// user hears of the missing library the first time only, for the run.
ZORUTILS_EXPORT bool ensureOnce(std::initializer_list<ZorLazyLibrary *> libraries, const QString &feature,
                                const QString &what);

// Tells a missing library's message to the user: logged, and shown by the
// program's notice where one is set.
ZORUTILS_EXPORT void tell(const QString &message);
// tell for a message not told before in this run; later ones are logged only.
ZORUTILS_EXPORT void tellOnce(const QString &message);

// How the program shows a missing library to the user (its corner
// notification); without one the message is only logged.
using Notice = std::function<void(const QString &title, const QString &message)>;
ZORUTILS_EXPORT void setNotice(Notice notice);

} // namespace ZorMissingLibrary
