/*
 * Decodes a MediaInput's best audio stream with FFmpeg in one pass on the calling thread,
 * resampling every frame to interleaved 16-bit stereo at kDecodedSampleRate. decodeAllAudio reads
 * packets and feeds the decoder. receive drains decoded frames through a converter built from the
 * first usable frame. At end of input the decoder is flushed, then the converter. Decoding owns
 * the FFmpeg objects, so every early return frees them.
 */
#include "platform/media/AudioDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include "platform/media/FFmpegLibraries.h"

namespace platform::media {

namespace {

// The decoder, converter and buffers of one decoding, freed together.
struct Decoding {
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    // Allocated on construction; decodeAllAudio checks them for null before use.
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<std::int16_t> buffer;
    // The free calls take pointers to the fields and accept null ones, so a partly set up Decoding
    // is freed cleanly.
    ~Decoding() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
    }
};

// Converts and keeps the frames the decoder has ready; false on a decoding error.
bool receive(Decoding& d, DecodedAudio& out, bool keepSamples) {
    for (;;) {
        int code = avcodec_receive_frame(d.codec, d.frame);
        // EAGAIN means the decoder wants more input and EOF means it is drained; neither is a
        // failure.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) {
            out.error = mediaErrorText(code);
            return false;
        }
        // Frames with no samples or no rate are dropped, since the converter cannot be set up or
        // fed from them.
        if (d.frame->sample_rate <= 0 || d.frame->nb_samples <= 0) {
            av_frame_unref(d.frame);
            continue;
        }
        // Built once from the first usable frame's layout, format and rate, and reused for every
        // later frame.
        if (!d.resampler) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, kDecodedSampleRate,
                                    &d.frame->ch_layout, static_cast<AVSampleFormat>(d.frame->format),
                                    d.frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(d.resampler) < 0) {
                out.error = "the sound cannot be converted";
                return false;
            }
        }
        // An upper bound on output frames for this input, including what the converter already
        // holds.
        int room = swr_get_out_samples(d.resampler, d.frame->nb_samples);
        if (room < 0) room = 0;
        // Two int16 values per stereo frame, plus one spare frame.
        d.buffer.resize(static_cast<std::size_t>(room) * 2 + 2);
        auto* target = reinterpret_cast<std::uint8_t*>(d.buffer.data());
        int n = swr_convert(d.resampler, &target, room, const_cast<const std::uint8_t**>(d.frame->extended_data),
                            d.frame->nb_samples);
        av_frame_unref(d.frame);
        if (n < 0) {
            out.error = "the sound cannot be converted";
            return false;
        }
        out.frames += n;
        // n stereo frames occupy n * 2 interleaved values.
        if (keepSamples) out.samples.insert(out.samples.end(), d.buffer.begin(), d.buffer.begin() + n * 2);
    }
}

}  // namespace

DecodedAudio decodeAllAudio(MediaInput& input, bool keepSamples) {
    DecodedAudio out;
    AVFormatContext* context = input.context();
    int index = input.bestAudioStream();
    // A missing context or no audio stream ends with no frames and "no sound".
    if (!context || index < 0) {
        out.error = "no sound";
        return out;
    }
    const AVStream* stream = context->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    Decoding d;
    if (!codec || !d.packet || !d.frame) {
        out.error = "no decoder for the sound";
        return out;
    }
    d.codec = avcodec_alloc_context3(codec);
    if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0 ||
        avcodec_open2(d.codec, codec, nullptr) < 0) {
        out.error = "the sound's decoder cannot be opened";
        return out;
    }
    bool ok = true;
    for (;;) {
        int code = av_read_frame(context, d.packet);
        if (code < 0) {
            if (code != AVERROR_EOF) {
                out.error = mediaErrorText(code);
                ok = false;
            }
            break;
        }
        // Packets of other streams are skipped but still unreferenced below.
        if (d.packet->stream_index == index) {
            int sent = avcodec_send_packet(d.codec, d.packet);
            // EAGAIN on send is passed over; receive then drains the frames the decoder has ready.
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                out.error = mediaErrorText(sent);
                ok = false;
            } else if (!receive(d, out, keepSamples)) {
                ok = false;
            }
        }
        av_packet_unref(d.packet);
        if (!ok) break;
    }
    if (ok) {
        // A null packet puts the decoder into draining mode, so the following receive collects its
        // last frames.
        avcodec_send_packet(d.codec, nullptr);
        ok = receive(d, out, keepSamples);
    }
    if (d.resampler && ok) {
        // What the converter still holds.
        int room = swr_get_out_samples(d.resampler, 0);
        if (room > 0) {
            d.buffer.resize(static_cast<std::size_t>(room) * 2);
            auto* target = reinterpret_cast<std::uint8_t*>(d.buffer.data());
            // Null input flushes what the converter holds.
            int n = swr_convert(d.resampler, &target, room, nullptr, 0);
            if (n > 0) {
                out.frames += n;
                if (keepSamples) out.samples.insert(out.samples.end(), d.buffer.begin(), d.buffer.begin() + n * 2);
            }
        }
    }
    // A failure after some audio still gives a usable partial result; a failure with none is a
    // plain failure.
    out.failedPartway = !ok && out.frames > 0;
    // A specific error already set is kept; the generic text only fills a gap.
    if (!ok && out.frames == 0 && out.error.empty()) out.error = "the sound cannot be decoded";
    return out;
}

}  // namespace platform::media
