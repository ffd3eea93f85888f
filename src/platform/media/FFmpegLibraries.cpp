#include "platform/media/FFmpegLibraries.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

extern "C" {
#include <libavutil/macros.h>
}

namespace platform::ffmpeg {
namespace {

[[noreturn]] void missing(const char* what, const char* name, const char* why) {
    std::fprintf(stderr, "tovimar: FFmpeg's %s %s cannot be loaded: %s\n", what, name, why ? why : "not found");
    std::abort();
}

void* openLibrary(const char* name) {
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) missing("library", name, ::dlerror());
    return handle;
}

Functions load() {
    // The major versions of the headers built against: the libraries they belong to.
    void* const libraries[] = {
        openLibrary("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)),
        openLibrary("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)),
        openLibrary("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)),
        openLibrary("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)),
    };
    auto find = [&](const char* name) {
        for (void* library : libraries)
            if (void* symbol = ::dlsym(library, name)) return symbol;
        missing("function", name, nullptr);
    };
    Functions table;
#define TOVIMAR_FFMPEG_RESOLVE(name) table.name = reinterpret_cast<decltype(table.name)>(find(#name));
    TOVIMAR_FFMPEG_FUNCTIONS(TOVIMAR_FFMPEG_RESOLVE)
#undef TOVIMAR_FFMPEG_RESOLVE
    return table;
}

}  // namespace

const Functions& functions() {
    static const Functions table = load();
    return table;
}

}  // namespace platform::ffmpeg
