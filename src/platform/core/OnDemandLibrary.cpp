/*
 * Wraps dlopen and dlsym so that a failure prints one line naming the family, the kind of item and
 * its name, then aborts. Callers therefore never receive a null handle or symbol.
 */
#include "platform/core/OnDemandLibrary.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace platform {

namespace {

[[noreturn]] void missing(const char* family, const char* what, const char* name, const char* why) {
    std::fprintf(stderr, "tovimar: %s %s %s cannot be loaded: %s\n", family, what, name, why ? why : "not found");
    std::abort();
}

}  // namespace

void* openLibraryOrStop(const char* family, const char* name) {
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) missing(family, "library", name, ::dlerror());
    return handle;
}

void* findFunctionOrStop(const char* family, std::initializer_list<void*> libraries, const char* name) {
    // Libraries are tried in the order given, and an empty list goes straight to the failure.
    for (void* library : libraries)
        if (void* symbol = ::dlsym(library, name)) return symbol;
    missing(family, "function", name, nullptr);
}

}  // namespace platform
