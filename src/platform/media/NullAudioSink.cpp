/*
 * Takes decoded audio frames, converts them to interleaved stereo 16-bit samples at kSampleRate,
 * and discards the sound. It keeps only the peak level after volume and a running count of
 * converted samples. The resampler is rebuilt whenever the input rate, format or channel count
 * changes.
 */
#include "platform/media/NullAudioSink.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <cstdlib>

namespace platform {

NullAudioSink::~NullAudioSink() { swr_free(&resampler_); }

void NullAudioSink::consume(const AVFrame& frame) {
    // Frames with no samples or no rate are ignored.
    if (frame.nb_samples <= 0 || frame.sample_rate <= 0) return;
    int channels = frame.ch_layout.nb_channels;
    if (channels <= 0) return;
    // A layout change with the same channel count, rate and format keeps the existing resampler.
    if (!resampler_ || frame.sample_rate != inputRate_ || frame.format != inputFormat_ || channels != inputChannels_) {
        swr_free(&resampler_);
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in;
        // An unspecified channel order gets the default layout for that channel count.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, channels);
        else if (av_channel_layout_copy(&in, &frame.ch_layout) < 0)
            return;
        int code = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, kSampleRate, &in,
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        // On failure resampler_ is left null, so the next frame tries to build it again.
        if (code < 0 || swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            return;
        }
        inputRate_ = frame.sample_rate;
        inputFormat_ = frame.format;
        inputChannels_ = channels;
    }
    // The buffer holds capacity times kChannels interleaved values.
    int capacity = swr_get_out_samples(resampler_, frame.nb_samples);
    if (capacity <= 0) return;
    buffer_.resize(static_cast<std::size_t>(capacity) * kChannels);
    auto* out = reinterpret_cast<std::uint8_t*>(buffer_.data());
    int written = swr_convert(resampler_, &out, capacity, const_cast<const std::uint8_t**>(frame.extended_data),
                              frame.nb_samples);
    if (written <= 0) return;
    float volume = volume_.load();
    int peak = peak_.load();
    for (std::size_t i = 0; i < static_cast<std::size_t>(written) * kChannels; ++i) {
        // The peak is taken after volume. A sample of -32768 at volume 1 gives 32768, which the
        // store below clamps to 32767.
        int sample = static_cast<int>(buffer_[i] * volume);
        peak = std::max(peak, std::abs(sample));
    }
    peak_.store(std::min(peak, 32767));
    // Counts output samples per channel, not interleaved values.
    samples_.fetch_add(written);
}

}  // namespace platform
