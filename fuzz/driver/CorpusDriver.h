#pragma once
// The fuzz targets linked into the corpus driver: each target's entry points,
// renamed at compile time so that all of them fit in one program.

#include <cstddef>

struct FuzzTarget {
    const char* name;
    int (*testOneInput)(const unsigned char* data, std::size_t size);
    int (*initialize)(int* argc, char*** argv);  // null when the target has none
};

// Made by the build from the files in fuzz/.
extern const FuzzTarget kFuzzTargets[];
extern const std::size_t kFuzzTargetCount;
