#include "zorlazylibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// The folder of the binary that holds `address`, or empty.
std::string folderOf(const void *address)
{
    Dl_info info{};
    link_map *map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return std::string();
    std::string file;
    if (map->l_name && map->l_name[0] == '/') {
        file = map->l_name;
    } else {
        // The program itself has no name in the loader's list.
        char path[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0)
            return std::string();
        file.assign(path, std::size_t(length));
    }
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// What dlopen gets: a project library by its full path next to the binary
// that links it, or in lib/zorbel beside an installed program's bin/; else the
// name alone, which the system's search and that binary's run path resolve
// (never the working folder: no run path of ours holds an empty element).
std::string fileToOpen(const ZorLazyLibrary *library)
{
    if (library->beside) {
        const std::string folder = folderOf(library);
        for (const char *step : {"/", "/../lib/zorbel/"}) {
            const std::string path = folder + step + library->soname;
            if (!folder.empty() && ::access(path.c_str(), F_OK) == 0)
                return path;
        }
    }
    return library->soname;
}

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
    void *handle = dlopen(fileToOpen(library).c_str(), RTLD_NOW | RTLD_LOCAL);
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

std::string failureText(const ZorLazyLibrary *library, const std::string &error)
{
    return std::string(library->soname) + ", loaded on first use, could not be loaded: " + error;
}

} // namespace

extern "C" void zor_lazy_library_resolve(ZorLazyLibrary *library, std::size_t index)
{
    const std::lock_guard<std::mutex> lock(gLoadMutex);
    std::string error;
    if (!loadLocked(library, &error)) {
        std::fprintf(stderr, "%s\n", failureText(library, error).c_str());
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

bool zorLoadLazyLibraries(std::initializer_list<ZorLazyLibrary *> libraries, std::string *error)
{
    for (ZorLazyLibrary *library : libraries) {
        std::string message;
        if (load(library, &message))
            continue;
        if (error)
            *error = failureText(library, message);
        return false;
    }
    return true;
}
