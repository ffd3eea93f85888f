#pragma once
// FFmpeg's output files written through the platform's file calls
// (core/FileWrites.h), so a recording or a movie fails as the device's storage
// fails, as every other store does.

#include <filesystem>

struct AVFormatContext;

namespace platform::media {

// Opens `path` for writing, made or emptied, as the output of `out` (its
// `pb`). False, with errno set, when the file cannot be made.
bool openFileOutput(AVFormatContext* out, const std::filesystem::path& path);
// Flushes and closes the output openFileOutput gave `out`, if any. False when
// a write of the output failed.
bool closeFileOutput(AVFormatContext* out);

}  // namespace platform::media
