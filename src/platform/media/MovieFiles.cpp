/*
 * Writes generated test movies, trims existing ones and probes files, using the FFmpeg libraries
 * directly. Output owns a muxer context with its encoders, frame and packet and frees them on
 * every return, so each failure path can simply return failWith. writeTestPatternMovie encodes a
 * moving bar pattern as MPEG-4 video and an optional sine tone as AAC, adding the sound after each
 * picture. trimMovie copies video and audio packets unchanged up to a time limit. The file itself
 * is opened and closed through openFileOutput and closeFileOutput around the header and trailer.
 */
#include "platform/media/MovieFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/media/FFmpegLibraries.h"
#include "platform/media/FFmpegLog.h"
#include "platform/media/FileOutput.h"
#include "platform/media/MediaInput.h"

namespace platform::media {

namespace fs = std::filesystem;

namespace {

// Stores the message when a slot is given and returns false, so callers can fail in one statement.
bool failWith(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// An output file and its encoders, freed together.
struct Output {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Runs on every return of the functions below and frees whatever was made so far.
    // closeFileOutput is also called here, so a failure after the file is opened still closes it.
    ~Output() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out) {
            closeFileOutput(out);
            avformat_free_context(out);
        }
    }
    bool openFile(const fs::path& path, const char* muxer, std::string* error) {
        if (avformat_alloc_output_context2(&out, nullptr, muxer, path.c_str()) < 0 || !out)
            return failWith(error, "no muxer for " + std::string(muxer));
        return true;
    }
    bool drain(AVCodecContext* codec, AVStream* stream) {
        // Pulls every packet the encoder has ready, stopping when it wants more input or is
        // flushed; only a failed write gives false. Timestamps are moved from the encoder's time
        // base to the stream's, which the muxer may have changed at header time.
        while (avcodec_receive_packet(codec, packet) >= 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
        return true;
    }
};

AVCodecContext* openEncoder(AVFormatContext* out, const AVCodec* codec, AVCodecContext* c) {
    // Containers such as mov and mp4 ask for global headers. The flag must be set before the
    // encoder opens so that it puts its setup data in the codec parameters.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) {
        // On failure the context is freed here, so the caller never holds it.
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

// Bars that move one step each frame, so every frame differs. Every plane's
// rows are alike (the colours change across, not down), so one row of each is
// worked out and copied down the plane: a long film costs its copies only.
void fillPattern(AVFrame* f, int index) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(f->width));
    for (int x = 0; x < f->width; ++x)
        row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(((x + index * 4) / 20 % 2) ? 200 : 40);
    const auto fill = [&](int plane, int height, std::size_t width) {
        for (int y = 0; y < height; ++y) std::memcpy(f->data[plane] + y * f->linesize[plane], row.data(), width);
    };
    // The luma plane is copied from the row before the row is reused for the chroma planes, which
    // in YUV 4:2:0 are half as wide and half as tall.
    fill(0, f->height, row.size());
    const auto half = static_cast<std::size_t>(f->width / 2);
    std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(half),
              static_cast<std::uint8_t>(128 + (index * 3) % 64));
    fill(1, f->height / 2, half);
    for (std::size_t x = 0; x < half; ++x) row[x] = static_cast<std::uint8_t>(128 - (x % 32));
    fill(2, f->height / 2, half);
}

void fillTone(AVFrame* f, std::int64_t first, double hz) {
    int channels = f->ch_layout.nb_channels;
    for (int c = 0; c < channels; ++c) {
        auto* samples = reinterpret_cast<float*>(f->data[c]);
        // The format is planar float, so each channel has its own plane. All get the same sine at
        // 0.4 amplitude, timed by the absolute sample index so that frames join.
        for (int i = 0; i < f->nb_samples; ++i)
            samples[i] =
                static_cast<float>(0.4 * std::sin(2 * M_PI * hz * static_cast<double>(first + i) / f->sample_rate));
    }
}

}  // namespace

bool writeTestPatternMovie(const fs::path& path, const MovieSpec& spec, std::string* error) {
    routeFFmpegLog();
    // Rejects sizes under 16 pixels and durations or rates that are not positive before any file
    // is made.
    if (spec.seconds <= 0 || spec.width < 16 || spec.height < 16 || spec.framesPerSecond <= 0)
        return failWith(error, "not a movie that can be made");
    Output o;
    // Any container other than "mp4" gives a mov file.
    if (!o.openFile(path, spec.container == "mp4" ? "mp4" : "mov", error)) return false;

    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!mpeg4) return failWith(error, "no MPEG-4 encoder");
    AVCodecContext* v = avcodec_alloc_context3(mpeg4);
    // Sizes are rounded down to even numbers, which 4:2:0 needs: a 101 by 75 spec gives 100 by 74.
    v->width = spec.width & ~1;
    v->height = spec.height & ~1;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a time base of one frame, a picture's pts is just its index, and gop_size then puts a
    // key frame at each second.
    v->time_base = AVRational{1, spec.framesPerSecond};
    v->framerate = AVRational{spec.framesPerSecond, 1};
    v->gop_size = spec.framesPerSecond;
    v->bit_rate = 200000;
    // openEncoder frees v itself when it fails; on success v is owned by Output.
    o.video = openEncoder(o.out, mpeg4, v);
    if (!o.video) return failWith(error, "cannot open the MPEG-4 encoder");
    o.videoStream = avformat_new_stream(o.out, nullptr);
    avcodec_parameters_from_context(o.videoStream->codecpar, o.video);
    // The stream time bases set here are only requested ones. The muxer may change them at header
    // time, and drain converts to whatever they become.
    o.videoStream->time_base = o.video->time_base;

    if (spec.toneHz > 0) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) return failWith(error, "no AAC encoder");
        AVCodecContext* a = avcodec_alloc_context3(aac);
        a->sample_rate = 44100;
        av_channel_layout_default(&a->ch_layout, 2);
        a->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a->bit_rate = 64000;
        a->time_base = AVRational{1, 44100};
        o.audio = openEncoder(o.out, aac, a);
        if (!o.audio) return failWith(error, "cannot open the AAC encoder");
        o.audioStream = avformat_new_stream(o.out, nullptr);
        avcodec_parameters_from_context(o.audioStream->codecpar, o.audio);
        o.audioStream->time_base = o.audio->time_base;
    }

    if (!openFileOutput(o.out, path)) return failWith(error, "cannot write the file");
    AVDictionary* options = nullptr;
    // faststart puts the index at the front of the file.
    if (spec.faststart) av_dict_set(&options, "movflags", "+faststart", 0);
    int header = avformat_write_header(o.out, &options);
    av_dict_free(&options);
    if (header < 0) return failWith(error, "cannot write the header");

    o.frame = av_frame_alloc();
    o.packet = av_packet_alloc();
    // The frame count is rounded, so 2.5 seconds at 24 frames a second gives 60 pictures; the
    // sample total is truncated instead.
    const auto frames = static_cast<int>(std::lround(spec.seconds * spec.framesPerSecond));
    const auto totalSamples = static_cast<std::int64_t>(spec.seconds * 44100);
    std::int64_t samplesDone = 0;
    for (int i = 0; i < frames; ++i) {
        av_frame_unref(o.frame);
        o.frame->format = AV_PIX_FMT_YUV420P;
        o.frame->width = o.video->width;
        o.frame->height = o.video->height;
        if (av_frame_get_buffer(o.frame, 0) < 0) return failWith(error, "no memory");
        fillPattern(o.frame, i);
        o.frame->pts = i;
        if (avcodec_send_frame(o.video, o.frame) < 0 || !o.drain(o.video, o.videoStream))
            return failWith(error, "cannot encode the picture");
        // The sound up to the end of this picture.
        auto until = std::min(totalSamples, static_cast<std::int64_t>((i + 1) * 44100LL / spec.framesPerSecond));
        while (o.audio && samplesDone < until) {
            // The same AVFrame is reused for picture and sound, and unref drops its old buffers
            // and layout before it is set up for the other kind.
            av_frame_unref(o.frame);
            o.frame->format = o.audio->sample_fmt;
            o.frame->sample_rate = 44100;
            o.frame->nb_samples = o.audio->frame_size;
            av_channel_layout_copy(&o.frame->ch_layout, &o.audio->ch_layout);
            if (av_frame_get_buffer(o.frame, 0) < 0) return failWith(error, "no memory");
            fillTone(o.frame, samplesDone, spec.toneHz);
            // Audio pts counts samples, which matches the encoder's 1/44100 time base.
            o.frame->pts = samplesDone;
            samplesDone += o.audio->frame_size;
            if (avcodec_send_frame(o.audio, o.frame) < 0 || !o.drain(o.audio, o.audioStream))
                return failWith(error, "cannot encode the sound");
        }
    }
    // A null frame puts the encoder into flush mode so that drain can take its remaining delayed
    // packets.
    avcodec_send_frame(o.video, nullptr);
    if (!o.drain(o.video, o.videoStream)) return failWith(error, "cannot encode the picture");
    if (o.audio) {
        avcodec_send_frame(o.audio, nullptr);
        if (!o.drain(o.audio, o.audioStream)) return failWith(error, "cannot encode the sound");
    }
    // The trailer writes the index, and a failure to close the file also fails the whole call.
    if (av_write_trailer(o.out) < 0 || !closeFileOutput(o.out)) return failWith(error, "cannot finish the file");
    return true;
}

bool trimMovie(const fs::path& in, const fs::path& out, double maxSeconds, std::string* error) {
    MediaOpenOptions options;
    std::string why;
    auto input = MediaInput::open(in.string(), options, &why);
    if (!input) return failWith(error, why);
    AVFormatContext* source = input->context();
    Output o;
    // The trimmed copy is always written as a mov file, whatever the input was.
    if (!o.openFile(out, "mov", error)) return false;
    // Maps each input stream to its output stream, or to -1 for a stream that is not copied, such
    // as subtitles or data.
    std::vector<int> mapping(source->nb_streams, -1);
    for (unsigned i = 0; i < source->nb_streams; ++i) {
        const AVStream* s = source->streams[i];
        auto type = s->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* copy = avformat_new_stream(o.out, nullptr);
        if (!copy || avcodec_parameters_copy(copy->codecpar, s->codecpar) < 0)
            return failWith(error, "cannot copy a stream");
        // A zero tag lets the mov muxer choose its own tag instead of keeping the input
        // container's.
        copy->codecpar->codec_tag = 0;
        copy->time_base = s->time_base;
        mapping[i] = copy->index;
    }
    if (!openFileOutput(o.out, out)) return failWith(error, "cannot write the file");
    if (avformat_write_header(o.out, nullptr) < 0) return failWith(error, "cannot write the header");
    o.packet = av_packet_alloc();
    const double start =
        source->start_time != AV_NOPTS_VALUE ? static_cast<double>(source->start_time) / AV_TIME_BASE : 0;
    while (av_read_frame(source, o.packet) >= 0) {
        int index = o.packet->stream_index;
        if (index < 0 || index >= static_cast<int>(mapping.size()) || mapping[index] < 0) {
            av_packet_unref(o.packet);
            continue;
        }
        const AVStream* s = source->streams[index];
        std::int64_t ts = o.packet->pts != AV_NOPTS_VALUE ? o.packet->pts : o.packet->dts;
        // A packet past the limit is dropped, but reading goes on to the end, so later packets
        // with earlier timestamps are still kept. A packet with no timestamp is always kept.
        if (ts != AV_NOPTS_VALUE && ts * av_q2d(s->time_base) - start >= maxSeconds) {
            av_packet_unref(o.packet);
            continue;
        }
        AVStream* copy = o.out->streams[mapping[index]];
        av_packet_rescale_ts(o.packet, s->time_base, copy->time_base);
        o.packet->stream_index = copy->index;
        // The source byte position means nothing in the new file.
        o.packet->pos = -1;
        // The write takes over the packet's data and leaves the packet blank for the next read.
        if (av_interleaved_write_frame(o.out, o.packet) < 0) return failWith(error, "cannot write the movie");
    }
    if (av_write_trailer(o.out) < 0 || !closeFileOutput(o.out)) return failWith(error, "cannot finish the file");
    return true;
}

std::optional<double> probeDurationSeconds(const fs::path& path) {
    MediaOpenOptions options;
    auto input = MediaInput::open(path.string(), options);
    if (!input) return std::nullopt;
    return input->durationSeconds();
}

bool holdsNoMedia(const fs::path& path) {
    std::error_code ec;
    // An empty regular file counts as holding no media without being opened.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec) return true;
    MediaOpenOptions options;
    auto input = MediaInput::open(path.string(), options);
    // A file that cannot be opened gives false, as does a first read that fails for any reason
    // other than end of file.
    if (!input) return false;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return false;
    const bool none = av_read_frame(input->context(), packet) == AVERROR_EOF;
    av_packet_free(&packet);
    return none;
}

}  // namespace platform::media
