#pragma once
// Media made at test time with FFmpeg's encoders: tones with tags and a cover
// picture, PNG pictures, the bytes of an ICY radio stream, short movies
// (MPEG-4 video with an AAC tone) and long silent CAF files that take no room.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tovimar::test {

struct ToneFile {
    double seconds = 2;
    double hz = 440;
    int sampleRate = 44100;
    int channels = 2;
    // "mp3" (LAME, ID3 tags), "m4a" (AAC in MP4, iTunes tags) or "wav".
    std::string format = "mp3";
    std::map<std::string, std::string> tags;  // "title", "artist", "album"...
    std::string coverPng;                     // the attached picture, when not empty
    bool id3v2 = true;                        // mp3: false writes no ID3v2 tag at all
};

// Writes the tone; false with a reason in `error` when FFmpeg cannot.
bool writeTone(const std::filesystem::path& path, const ToneFile& tone, std::string* error = nullptr);
// The tone's bytes (written through a temporary file).
std::string makeTone(const ToneFile& tone);

// A PNG picture of `width` x `height` in one colour.
std::string makePng(int width, int height);

// An ICY stream: `audio` with a metadata block after every `metaInterval`
// bytes; block i holds packets[i] (padded to 16 bytes), or nothing when that
// entry is empty or missing.
std::string icyStream(const std::string& audio, int metaInterval, const std::vector<std::string>& packets);

// A movie of a moving test pattern: MPEG-4 video, an AAC tone unless
// `toneHz` is 0, in "mp4" or "mov", its index first unless `faststart` is off.
struct MovieFile {
    double seconds = 1;
    int width = 64;
    int height = 48;
    int framesPerSecond = 10;
    double toneHz = 440;
    std::string container = "mp4";
    bool faststart = true;
};
bool writeMovie(const std::filesystem::path& path, const MovieFile& movie, std::string* error = nullptr);
// The movie's bytes (written through a temporary file).
std::string makeMovie(const MovieFile& movie);
// Whether a picture (RGBA, `width` x `height`) shows frame `index` of such a
// movie: its bars, 20 pixels wide and 4 pixels further on each frame, bright
// and dark where that frame has them (read at the middle of each bar).
bool showsPatternFrame(int width, int height, const std::vector<unsigned char>& rgba, int index);

// A CAF file of `seconds` of silence (8-bit linear PCM, one channel at 1 kHz)
// whose samples are a hole in a sparse file: an hour costs no disk.
bool writeSilentCaf(const std::filesystem::path& path, double seconds);

}  // namespace tovimar::test
