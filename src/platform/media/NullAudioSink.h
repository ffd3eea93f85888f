#pragma once
// The audio output of a device without speakers: decoded frames are converted
// (libswresample) to the output format, 16-bit stereo at 44.1 kHz with the
// volume applied, and then dropped. It counts what it was given, so tests and
// benchmarks can see that the audio was really decoded.

#include <atomic>
#include <cstdint>
#include <vector>

extern "C" {
struct AVFrame;
struct SwrContext;
}

namespace platform {

class NullAudioSink {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    NullAudioSink() = default;
    ~NullAudioSink();
    NullAudioSink(const NullAudioSink&) = delete;
    NullAudioSink& operator=(const NullAudioSink&) = delete;

    // Called on the decoding thread.
    void consume(const AVFrame& frame);
    // Any thread.
    void setVolume(float volume) { volume_.store(volume); }
    // Output samples per channel written so far, and the loudest sample (0 to 32767).
    std::int64_t samplesWritten() const { return samples_.load(); }
    int peak() const { return peak_.load(); }

private:
    SwrContext* resampler_ = nullptr;
    int inputRate_ = 0, inputFormat_ = -1, inputChannels_ = 0;
    std::vector<std::int16_t> buffer_;
    std::atomic<float> volume_{1.0f};
    std::atomic<std::int64_t> samples_{0};
    std::atomic<int> peak_{0};
};

}  // namespace platform
