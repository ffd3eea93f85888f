#pragma once
// The device's microphone: what it hears is chosen by the host (`microphone
// silence|tone HZ|FILE`) or a test: silence, a steady tone, or the sound of
// an audio file played in a loop. The recorder takes its samples as the run
// loop's clock moves: 16-bit stereo at 44.1 kHz, sample i being the sound at
// i / 44100 seconds after the recording started.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::media {

class Microphone {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    static Microphone& current();

    void hearSilence();
    void hearTone(double hz);
    // Decodes the file (through the opening rule) to hear it; false, with the
    // reason, when it holds no sound that can be decoded.
    bool hearFile(const std::filesystem::path& file, std::string* error = nullptr);
    // "silence", "tone 440 Hz" or "file NAME".
    std::string describe() const;

    // Writes `count` interleaved stereo samples starting at sample `first`.
    void samples(std::int64_t first, int count, std::int16_t* out) const;

private:
    enum class Source { Silence, Tone, File };
    Source source_ = Source::Silence;
    double hz_ = 0;
    std::string fileName_;
    std::vector<std::int16_t> file_;  // interleaved stereo
};

}  // namespace platform::media
