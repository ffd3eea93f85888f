/*
 * Produces the simulated microphone's samples from one of three sources chosen by hearSilence,
 * hearTone or hearFile. The chosen source stays until another call replaces it. samples works out
 * each request from the absolute sample index, so a recording taken in chunks joins without gaps.
 */
#include "platform/media/Microphone.h"

#include <cmath>
#include <cstring>

#include "platform/core/Environment.h"
#include "platform/media/AudioDecoding.h"
#include "platform/media/MediaInput.h"
#include "platform/ui/Describe.h"

namespace platform::media {

Microphone& Microphone::current() { return Environment::current().service<Microphone>(); }

void Microphone::hearSilence() {
    source_ = Source::Silence;
    // Drops the decoded file's samples, which only the File source reads.
    file_.clear();
}

void Microphone::hearTone(double hz) {
    source_ = Source::Tone;
    hz_ = hz;
    file_.clear();
}

bool Microphone::hearFile(const std::filesystem::path& file, std::string* error) {
    MediaOpenOptions options;
    std::string why;
    // A file that cannot be opened or holds no sound that can be decoded leaves the current source
    // as it was.
    auto input = MediaInput::open(file.string(), options, &why);
    if (!input) {
        if (error) *error = why;
        return false;
    }
    DecodedAudio audio = decodeAllAudio(*input, true);
    if (audio.frames == 0) {
        // Falls back to "no sound" when decoding gives no reason of its own.
        if (error) *error = audio.error.empty() ? "no sound" : audio.error;
        return false;
    }
    source_ = Source::File;
    fileName_ = file.filename().string();
    file_ = std::move(audio.samples);
    return true;
}

std::string Microphone::describe() const {
    switch (source_) {
        case Source::Tone: return "tone " + ui::formatNumber(hz_) + " Hz";
        case Source::File: return "file " + fileName_;
        default: return "silence";
    }
}

void Microphone::samples(std::int64_t first, int count, std::int16_t* out) const {
    if (count <= 0) return;
    switch (source_) {
        case Source::Silence: std::memset(out, 0, static_cast<std::size_t>(count) * kChannels * sizeof(std::int16_t)); break;
        case Source::Tone:
            for (int i = 0; i < count; ++i) {
                double t = static_cast<double>(first + i) / kSampleRate;
                // Uses half of full scale and writes the same value to both channels. The phase
                // comes from first + i, so a 441 Hz tone repeats every 100 samples however the
                // calls are cut.
                auto v = static_cast<std::int16_t>(std::lround(0.5 * 32767 * std::sin(2 * M_PI * hz_ * t)));
                out[2 * i] = out[2 * i + 1] = v;
            }
            break;
        case Source::File: {
            const auto frames = static_cast<std::int64_t>(file_.size() / 2);
            for (int i = 0; i < count; ++i) {
                // The file loops: for a 1000-frame file, sample 2500 reads frame 500.
                std::int64_t at = (first + i) % frames;
                out[2 * i] = file_[2 * at];
                out[2 * i + 1] = file_[2 * at + 1];
            }
            break;
        }
    }
}

}  // namespace platform::media
