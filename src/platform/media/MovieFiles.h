#pragma once
// Movies the device's camera makes: a moving test pattern encoded as MPEG-4
// video (with an AAC tone when asked) in a QuickTime or MP4 file, and the
// first seconds of a movie copied into a new file without re-encoding (the
// camera's limit on a recording's length).

#include <filesystem>
#include <optional>
#include <string>

namespace platform::media {

struct MovieSpec {
    double seconds = 2;
    int width = 160;
    int height = 120;
    int framesPerSecond = 10;
    double toneHz = 0;            // an AAC sound track of this pitch; 0 for none
    std::string container = "mov";  // "mov" or "mp4"
    bool faststart = true;         // the index before the media data
};

// Writes the movie; false, with the reason, when FFmpeg cannot.
bool writeTestPatternMovie(const std::filesystem::path& path, const MovieSpec& spec, std::string* error = nullptr);

// Copies the streams of `in` up to `maxSeconds` into `out` (a QuickTime file).
// `in` is opened through the opening rule.
bool trimMovie(const std::filesystem::path& in, const std::filesystem::path& out, double maxSeconds,
               std::string* error = nullptr);

// The length of the media in `path` in seconds, by probing it through the
// opening rule; none when it cannot be read or does not say.
std::optional<double> probeDurationSeconds(const std::filesystem::path& path);

// Whether the file in `path` holds nothing to play: it is empty, or it opens
// (through the opening rule) as media without a single packet. A file that
// cannot be read as media is not known to be empty: false.
bool holdsNoMedia(const std::filesystem::path& path);

}  // namespace platform::media
