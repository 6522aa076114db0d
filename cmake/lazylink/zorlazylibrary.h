#pragma once

// A shared library linked through stubs (zor_link_on_first_use in
// cmake/ZorLazyLink.cmake) is loaded when one of its functions is first
// called, not when the program starts. It is for libraries the program
// depends on (a package dependency), which are always there: a call into a
// library that cannot be loaded ends the program with the loader's message,
// as a missing linked library would have ended its start.

#include <cstddef>

extern "C" {

// One library's record, written by the generated stubs.
struct ZorLazyLibrary
{
    const char *soname;
    const char *const *names;
    void **table;
    std::size_t count;
    void *handle;
};

// Loads the library and fills its table; on failure writes the reason to
// standard error and ends the program. Called by the stubs.
void zor_lazy_library_load(ZorLazyLibrary *library);
}
