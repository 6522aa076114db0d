#pragma once

// A shared library linked through stubs (zor_link_on_first_use in
// cmake/ZorLazyLink.cmake) is loaded when one of its functions is first
// called, not when the program starts. Code that can do without the library
// asks first whether it loads, and gives the user the reason when it does
// not: a call into a library that cannot be loaded ends the program.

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
    void *reserved;
};

// Loads the library and fills its table; on failure writes the reason to
// standard error and ends the program. Called by the stubs.
void zor_lazy_library_load(ZorLazyLibrary *library);
}

// Loads the library now; false with the loader's message in `reason` (at
// most `size` bytes, terminated) when it cannot be loaded.
bool zorLazyLibraryLoads(ZorLazyLibrary *library, char *reason, std::size_t size);
