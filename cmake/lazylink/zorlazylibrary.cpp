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

bool load(ZorLazyLibrary *library, std::string *error)
{
    const std::lock_guard<std::mutex> lock(gLoadMutex);
    if (library->handle)
        return true;
    void *handle = dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *message = dlerror();
        *error = message ? message : "unknown error";
        return false;
    }
    for (std::size_t i = 0; i < library->count; ++i) {
        void *function = dlsym(handle, library->names[i]);
        library->table[i] = function ? function : reinterpret_cast<void *>(&missingFunction);
    }
    library->handle = handle;
    return true;
}

} // namespace

extern "C" void zor_lazy_library_load(ZorLazyLibrary *library)
{
    std::string error;
    if (load(library, &error))
        return;
    std::fprintf(stderr, "%s, loaded on first use, could not be loaded: %s\n", library->soname, error.c_str());
    std::abort();
}

bool zorLoadLazyLibrary(ZorLazyLibrary &library, std::string *error)
{
    std::string ignored;
    return load(&library, error ? error : &ignored);
}
