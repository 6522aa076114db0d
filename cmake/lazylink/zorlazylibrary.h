#pragma once

// A shared library linked through stubs (zor_link_on_first_use in
// cmake/ZorLazyLink.cmake) is loaded when one of its functions is first
// called, not when the program starts. A feature loads its libraries with
// zorLoadLazyLibrary before its first call into them (ZorMissingLibrary in
// libs/utils does so and tells the user), so a library that cannot be
// loaded is reported where it is used and the program carries on;
// a call that comes first and finds the library missing ends the program
// with the loader's message, as a missing linked library would have ended
// its start.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

extern "C" {

// One library's record, written by the generated stubs.
struct ZorLazyLibrary
{
    const char *soname;
    // The functions' names one after another, and where each starts.
    const char *names;
    const std::uint32_t *offsets;
    // Each function's address once its first call has looked it up.
    void **table;
    std::size_t count;
    void *handle;
    // Non-zero for a library of the project, opened by its full path next
    // to the binary that holds the stubs; the others by the system's search.
    std::size_t beside;
};

// Loads the library if need be and fills the table entry of function
// `index`; on failure writes the reason to standard error and ends the
// program. Called by the stubs.
void zor_lazy_library_resolve(ZorLazyLibrary *library, std::size_t index);
}

// The record of the library whose stubs were made under `key`: its file
// name without "lib" and what follows the first dot ("avcodec").
#define ZOR_LAZY_LIBRARY(key) zor_lazy_##key##_library

// Loads the library now, once; false with the loader's message.
bool zorLoadLazyLibrary(ZorLazyLibrary &library, std::string *error);

// Loads the libraries now, in order; false at the first that cannot be
// loaded, with "<file>, loaded on first use, could not be loaded: <the
// loader's message>". A feature asks this before its first call into them.
bool zorLoadLazyLibraries(std::initializer_list<ZorLazyLibrary *> libraries, std::string *error);
