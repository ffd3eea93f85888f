/*
 * Fills the FFmpeg function table the first time it is needed. load opens the four libraries named
 * by the major versions of the headers built against, then looks up each name
 * TOVIMAR_FFMPEG_FUNCTIONS lists in all four handles. functions() keeps the result in a
 * function-local static, so the loading happens once per process.
 */
#include "platform/media/FFmpegLibraries.h"

extern "C" {
#include <libavutil/macros.h>
}

#include "platform/core/OnDemandLibrary.h"

namespace platform::ffmpeg {
namespace {

constexpr const char* kFamily = "FFmpeg's";

Functions load() {
    // The major versions of the headers built against: the libraries they belong to.
    void* const avutil = openLibraryOrStop(kFamily, "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR));
    void* const swresample =
        openLibraryOrStop(kFamily, "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR));
    void* const avcodec = openLibraryOrStop(kFamily, "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
    void* const avformat = openLibraryOrStop(kFamily, "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
    Functions table;
// Each listed name becomes one assignment that casts the found symbol to its field's type, which
// is the type of the header's own declaration, so the cast follows the headers.
#define TOVIMAR_FFMPEG_RESOLVE(name)                         \
    table.name = reinterpret_cast<decltype(table.name)>( \
        findFunctionOrStop(kFamily, {avutil, swresample, avcodec, avformat}, #name));
    TOVIMAR_FFMPEG_FUNCTIONS(TOVIMAR_FFMPEG_RESOLVE)
#undef TOVIMAR_FFMPEG_RESOLVE
    return table;
}

}  // namespace

const Functions& functions() {
    // A function-local static is initialized exactly once, even when the first calls come from
    // several threads at the same time.
    static const Functions table = load();
    return table;
}

}  // namespace platform::ffmpeg
