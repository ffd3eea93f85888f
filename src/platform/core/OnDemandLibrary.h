#pragma once
// Shared libraries opened the first time the program needs them rather than
// when it starts, for those that few runs use and that bring many others with
// them. A library or function that cannot be found is a broken installation,
// as a missing library would be when linked: the program says which and stops.

#include <initializer_list>

namespace platform {

// Opens the shared library `name` with every symbol resolved. `family` names it
// in the message ("FFmpeg's", "cairo's").
void* openLibraryOrStop(const char* family, const char* name);

// The function `name` in the first of `libraries` that has it.
void* findFunctionOrStop(const char* family, std::initializer_list<void*> libraries, const char* name);

}  // namespace platform

// A table of the functions `LIST` names (an X-macro: LIST(X) gives X(f) for each
// function f, declared by the library's own header) in `struct Table`, and
// `const Table& accessor()`, which opens the one library `file` and fills the
// table the first time it is called (thread-safe).
#define TOVIMAR_FUNCTIONS_ON_DEMAND(Table, accessor, LIST, family, file) \
    TOVIMAR_FUNCTIONS_TABLE(Table, LIST)                                  \
    TOVIMAR_FUNCTIONS_LOADER(Table, accessor, LIST, family, file)
// The two halves, for a table that several files share: the struct (in a
// header) and the accessor's definition (in one source).
#define TOVIMAR_FUNCTIONS_TABLE(Table, LIST) \
    struct Table {                           \
        LIST(TOVIMAR_ON_DEMAND_POINTER)      \
    };
#define TOVIMAR_FUNCTIONS_LOADER(Table, accessor, LIST, family, file)          \
    const Table& accessor() {                                                   \
        static const Table table = [] {                                         \
            constexpr const char* kOnDemandFamily = family;                     \
            void* const onDemandLibrary = ::platform::openLibraryOrStop(kOnDemandFamily, file); \
            Table t;                                                            \
            LIST(TOVIMAR_ON_DEMAND_RESOLVE)                                     \
            return t;                                                           \
        }();                                                                    \
        return table;                                                           \
    }
#define TOVIMAR_ON_DEMAND_POINTER(name) decltype(&::name) name = nullptr;
#define TOVIMAR_ON_DEMAND_RESOLVE(name)                    \
    t.name = reinterpret_cast<decltype(t.name)>(           \
        ::platform::findFunctionOrStop(kOnDemandFamily, {onDemandLibrary}, #name));
