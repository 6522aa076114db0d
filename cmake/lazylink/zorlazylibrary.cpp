#include "zorlazylibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex gLoadMutex;

// A function the library lacks (an older build of it): ends the program with
// a message rather than jumping to nowhere.
[[noreturn]] void missingFunction()
{
    std::fputs("A function of a library loaded on first use is missing from it\n", stderr);
    std::abort();
}

// Called with gLoadMutex held.
bool loadLocked(ZorLazyLibrary *library, std::string *error)
{
    if (library->handle)
        return true;
    void *handle = dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *message = dlerror();
        *error = message ? message : "unknown error";
        return false;
    }
    library->handle = handle;
    return true;
}

bool load(ZorLazyLibrary *library, std::string *error)
{
    const std::lock_guard<std::mutex> lock(gLoadMutex);
    return loadLocked(library, error);
}

} // namespace

extern "C" void zor_lazy_library_resolve(ZorLazyLibrary *library, std::size_t index)
{
    const std::lock_guard<std::mutex> lock(gLoadMutex);
    std::string error;
    if (!loadLocked(library, &error)) {
        std::fprintf(stderr, "%s, loaded on first use, could not be loaded: %s\n", library->soname, error.c_str());
        std::abort();
    }
    // Only the function called is looked up: a library of thousands of
    // functions costs its users no more than the few they call.
    void *function = dlsym(library->handle, library->names + library->offsets[index]);
    // Other threads read the entry without the lock.
    __atomic_store_n(&library->table[index], function ? function : reinterpret_cast<void *>(&missingFunction),
                     __ATOMIC_RELEASE);
}

bool zorLoadLazyLibrary(ZorLazyLibrary &library, std::string *error)
{
    std::string ignored;
    return load(&library, error ? error : &ignored);
}
