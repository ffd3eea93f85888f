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
