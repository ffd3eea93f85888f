#pragma once
// Whole-input audio decoding on the caller's thread, for short sounds: every
// audio frame of an opened input converted to 16-bit stereo at 44.1 kHz. The
// microphone decodes a file it should hear with it, the data player the
// recording it should play.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/MediaInput.h"

namespace platform::media {

struct DecodedAudio {
    std::vector<std::int16_t> samples;  // interleaved stereo, when they were asked for
    std::int64_t frames = 0;            // samples per channel decoded
    bool failedPartway = false;         // decoding stopped at a bad packet
    std::string error;                  // why it stopped
};

// Decodes the best audio stream of `input`. The result holds no frames, and
// `error` says why, when the input has no audio stream that can be decoded.
DecodedAudio decodeAllAudio(MediaInput& input, bool keepSamples);

inline constexpr int kDecodedSampleRate = 44100;

}  // namespace platform::media
