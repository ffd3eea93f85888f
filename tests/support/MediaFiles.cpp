/*
 * Makes test media at run time: tones encoded with FFmpeg (with tags and an optional PNG cover),
 * one-colour PNGs, ICY streams mixing audio with padded metadata blocks, test-pattern movies
 * through the platform movie writer, and sparse silent CAF files written by hand. Muxer owns the
 * FFmpeg objects of one tone write and frees them on every early return, and drain moves finished
 * packets from the encoder into the file. The make* functions reuse the write* ones through
 * bytesWrittenTo, which writes into a temporary file, reads it back and removes it.
 */
#include "support/MediaFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/media/MovieFiles.h"

namespace tovimar::test {

namespace {

struct Muxer {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Frees in reverse order of use; the output's I/O is closed before its context is freed, and
    // any member still null is skipped.
    ~Muxer() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (out) {
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

// Lets each failure path be a single return: the reason is stored only when the caller passed
// somewhere to put it.
bool failWith(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The phase comes from the absolute sample index first + i, so consecutive frames join without a
// jump; at 440 Hz and 44100 Hz, sample 100 has phase 2π·440·100/44100. Planar formats keep channel
// c in plane c at index i; packed ones interleave at i * channels + c.
void fillSine(AVFrame* frame, std::int64_t first, double hz, int rate) {
    int channels = frame->ch_layout.nb_channels;
    auto format = static_cast<AVSampleFormat>(frame->format);
    bool planar = av_sample_fmt_is_planar(format);
    for (int i = 0; i < frame->nb_samples; ++i) {
        // Half amplitude keeps v within ±0.5, so the integer scalings below peak near ±16383 and
        // ±2^30, far from overflow.
        double v = 0.5 * std::sin(2 * M_PI * hz * static_cast<double>(first + i) / rate);
        for (int c = 0; c < channels; ++c) {
            int plane = planar ? c : 0;
            int index = planar ? i : i * channels + c;
            switch (format) {
                case AV_SAMPLE_FMT_S16:
                case AV_SAMPLE_FMT_S16P:
                    reinterpret_cast<std::int16_t*>(frame->data[plane])[index] = static_cast<std::int16_t>(v * 32767);
                    break;
                case AV_SAMPLE_FMT_S32:
                case AV_SAMPLE_FMT_S32P:
                    reinterpret_cast<std::int32_t*>(frame->data[plane])[index] =
                        static_cast<std::int32_t>(v * 2147483647.0);
                    break;
                // Any format other than the 16- and 32-bit integer ones is written as 32-bit
                // float.
                default: reinterpret_cast<float*>(frame->data[plane])[index] = static_cast<float>(v); break;
            }
        }
    }
}

// Takes every packet the encoder has ready and rescales its timestamps from the encoder's
// 1/sampleRate to the stream's time base, which the muxer may have changed in write_header. The
// loop ends when receive reports no more output (again or end); only a failed write gives false.
bool drain(Muxer& m, AVStream* stream) {
    while (avcodec_receive_packet(m.codec, m.packet) >= 0) {
        av_packet_rescale_ts(m.packet, m.codec->time_base, stream->time_base);
        m.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(m.out, m.packet) < 0) return false;
    }
    return true;
}

// The bytes `write` puts into a fresh temporary file with the extension `suffix`
// (empty when it fails); the file is removed afterwards.
std::string bytesWrittenTo(const std::string& suffix, const std::function<bool(const std::filesystem::path&)>& write) {
    // mkstemp makes the name unique and creates the file; it is closed and renamed so the name
    // ends in the suffix, and rename throws if that fails.
    std::string pattern = (std::filesystem::temp_directory_path() / "tovimar-media-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    ::close(fd);
    std::filesystem::path file = pattern + "." + suffix;
    std::filesystem::rename(pattern, file);
    std::string bytes;
    // Bytes are read back only when the writer succeeded, so a failure yields an empty string; the
    // file is removed either way, ignoring errors.
    if (write(file)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return bytes;
}

}  // namespace

bool writeTone(const std::filesystem::path& path, const ToneFile& tone, std::string* error) {
    // "m4a" picks the ipod muxer with aac, "wav" picks wav with pcm_s16le, and every other format
    // falls to mp3 with libmp3lame.
    const char* muxer = tone.format == "m4a" ? "ipod" : tone.format == "wav" ? "wav" : "mp3";
    const char* encoder = tone.format == "m4a" ? "aac" : tone.format == "wav" ? "pcm_s16le" : "libmp3lame";
    Muxer m;
    if (avformat_alloc_output_context2(&m.out, nullptr, muxer, path.c_str()) < 0) return failWith(error, "no muxer");
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    if (!codec) return failWith(error, "no encoder");
    m.codec = avcodec_alloc_context3(codec);
    m.codec->sample_rate = tone.sampleRate;
    av_channel_layout_default(&m.codec->ch_layout, tone.channels);
    // The first sample format the encoder lists, or S16 when it lists none; fillSine writes
    // whichever is chosen.
    m.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    m.codec->bit_rate = 128000;
    m.codec->time_base = AVRational{1, tone.sampleRate};
    // Must be set before avcodec_open2, which is when the encoder builds its global header for
    // containers that want one.
    if (m.out->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m.codec, codec, nullptr) < 0) return failWith(error, "cannot open the encoder");
    AVStream* audio = avformat_new_stream(m.out, nullptr);
    avcodec_parameters_from_context(audio->codecpar, m.codec);
    // Only a request: the muxer may change it in avformat_write_header, which is why drain
    // rescales every packet.
    audio->time_base = m.codec->time_base;
    AVStream* cover = nullptr;
    // The cover is a stream marked as an attached picture, written as one key packet after the
    // header; its size is given as 8 x 8 whatever the PNG holds.
    if (!tone.coverPng.empty()) {
        cover = avformat_new_stream(m.out, nullptr);
        cover->disposition = AV_DISPOSITION_ATTACHED_PIC;
        cover->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        cover->codecpar->codec_id = AV_CODEC_ID_PNG;
        cover->codecpar->width = 8;
        cover->codecpar->height = 8;
        cover->time_base = AVRational{1, 90000};
    }
    for (const auto& [key, value] : tone.tags) av_dict_set(&m.out->metadata, key.c_str(), value.c_str(), 0);
    if (avio_open(&m.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return failWith(error, "cannot write the file");
    AVDictionary* options = nullptr;
    // Tells the mp3 muxer to write no ID3v2 tag; muxers that do not know the option leave it in
    // the dictionary, which is freed after.
    if (!tone.id3v2) av_dict_set(&options, "id3v2_version", "0", 0);
    int header = avformat_write_header(m.out, &options);
    av_dict_free(&options);
    if (header < 0) return failWith(error, "cannot write the header");
    m.packet = av_packet_alloc();
    if (cover) {
        AVPacket* picture = av_packet_alloc();
        av_new_packet(picture, static_cast<int>(tone.coverPng.size()));
        std::copy(tone.coverPng.begin(), tone.coverPng.end(), picture->data);
        picture->stream_index = cover->index;
        picture->flags |= AV_PKT_FLAG_KEY;
        int code = av_interleaved_write_frame(m.out, picture);
        av_packet_free(&picture);
        if (code < 0) return failWith(error, "cannot write the cover");
    }
    m.frame = av_frame_alloc();
    // Encoders that report no frame size (0) get 1024-sample frames.
    int frameSize = m.codec->frame_size > 0 ? m.codec->frame_size : 1024;
    // Truncated to whole samples. Example: 2 s at 44100 Hz gives 88200; with AAC's 1024-sample
    // frames that is 86 full frames plus one of 136, which the padding below raises to 1024, so
    // 89088 samples are encoded.
    auto total = static_cast<std::int64_t>(tone.seconds * tone.sampleRate);
    for (std::int64_t done = 0; done < total; done += frameSize) {
        // Unreferencing drops the last buffer, which the encoder may still hold, so each frame
        // gets a fresh buffer from av_frame_get_buffer instead of being overwritten.
        av_frame_unref(m.frame);
        m.frame->nb_samples = static_cast<int>(std::min<std::int64_t>(frameSize, total - done));
        if (m.codec->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            m.frame->nb_samples = frameSize;  // the last frame padded with more tone
        m.frame->format = m.codec->sample_fmt;
        m.frame->sample_rate = tone.sampleRate;
        av_channel_layout_copy(&m.frame->ch_layout, &m.codec->ch_layout);
        if (av_frame_get_buffer(m.frame, 0) < 0) return failWith(error, "no memory");
        fillSine(m.frame, done, tone.hz, tone.sampleRate);
        // pts counts samples, matching the encoder's 1/sampleRate time base.
        m.frame->pts = done;
        if (avcodec_send_frame(m.codec, m.frame) < 0 || !drain(m, audio)) return failWith(error, "cannot encode");
    }
    // A null frame starts draining, so the drain after it collects the packets the encoder
    // delayed.
    avcodec_send_frame(m.codec, nullptr);
    if (!drain(m, audio)) return failWith(error, "cannot encode");
    if (av_write_trailer(m.out) < 0) return failWith(error, "cannot finish the file");
    return true;
}

std::string makeTone(const ToneFile& tone) {
    return bytesWrittenTo(tone.format == "m4a" ? "m4a" : tone.format,
                          [&](const std::filesystem::path& file) { return writeTone(file, tone); });
}

// Encodes one RGB24 frame of a single colour; the PNG encoder yields the whole picture from one
// send and receive. Empty on any failure, and every object is freed on every path.
std::string makePng(int width, int height) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) return {};
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_RGB24;
    c->time_base = AVRational{1, 1};
    std::string bytes;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (avcodec_open2(c, codec, nullptr) >= 0) {
        frame->width = width;
        frame->height = height;
        frame->format = AV_PIX_FMT_RGB24;
        if (av_frame_get_buffer(frame, 0) >= 0) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 3;
                    p[0] = 200, p[1] = 40, p[2] = 90;
                }
            if (avcodec_send_frame(c, frame) >= 0 && avcodec_receive_packet(c, packet) >= 0)
                bytes.assign(reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size));
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return bytes;
}

// metaInterval must be positive. Example: metaInterval 4, ten bytes of audio, packets {"abc"}: 4
// audio bytes, length byte 1, "abc" plus 13 zeros; 4 audio bytes, length byte 0; the last 2 bytes
// with no block after. A block follows every full interval, including the last one.
std::string icyStream(const std::string& audio, int metaInterval, const std::vector<std::string>& packets) {
    std::string out;
    std::size_t block = 0;
    for (std::size_t pos = 0; pos < audio.size(); pos += static_cast<std::size_t>(metaInterval), ++block) {
        std::size_t n = std::min(audio.size() - pos, static_cast<std::size_t>(metaInterval));
        out.append(audio, pos, n);
        if (n < static_cast<std::size_t>(metaInterval)) break;
        std::string packet = block < packets.size() ? packets[block] : "";
        // The length byte counts 16-byte units, rounded up.
        std::size_t units = (packet.size() + 15) / 16;
        packet.resize(units * 16, '\0');
        out.push_back(static_cast<char>(units));
        out += packet;
    }
    return out;
}

// Copies the fields into the platform's MovieSpec and lets its writer make the file.
bool writeMovie(const std::filesystem::path& path, const MovieFile& movie, std::string* error) {
    platform::media::MovieSpec spec;
    spec.seconds = movie.seconds;
    spec.width = movie.width;
    spec.height = movie.height;
    spec.framesPerSecond = movie.framesPerSecond;
    spec.toneHz = movie.toneHz;
    spec.container = movie.container;
    spec.faststart = movie.faststart;
    return platform::media::writeTestPatternMovie(path, spec, error);
}

std::string makeMovie(const MovieFile& movie) {
    return bytesWrittenTo(movie.container, [&](const std::filesystem::path& file) { return writeMovie(file, movie); });
}

// Reads only the middle row, and only columns where (x + 4 * index) % 20 is 10, the middle of a
// bar. Example with index 1: x = 6 gives 10, bar 0, so it must be dark (luma at most 100); x = 26
// gives 30, bar 1, which must be bright (luma at least 150). Luma uses the BT.601 weights. A wrong
// buffer size or non-positive size gives false.
bool showsPatternFrame(int width, int height, const std::vector<unsigned char>& rgba, int index) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return false;
    const int y = height / 2;
    for (int x = 0; x < width; ++x) {
        // Column x shows bar (x + 4 * index) / 20: bright when that number is odd.
        if ((x + 4 * index) % 20 != 10) continue;
        const unsigned char* c = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        const double luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        const bool bright = (x + 4 * index) / 20 % 2 == 1;
        if (bright ? luma < 150 : luma > 100) return false;
    }
    return true;
}

namespace {

// Appends the low `bytes` bytes of value, most significant first.
void putBig(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Chunks in order: file header (caff, version 1, flags 0), desc of 32 bytes, then data whose size
// is the 4-byte edit count plus one byte per sample. Example: 3600 s at 1000 Hz gives 3,600,000
// samples, a data size of 3,600,004, and a file of the 68 header bytes plus 3,600,000.
bool writeSilentCaf(const std::filesystem::path& path, double seconds) {
    constexpr double kRate = 1000;
    auto samples = static_cast<std::uint64_t>(seconds * kRate);
    std::string header = "caff";
    putBig(header, 1, 2);  // version
    putBig(header, 0, 2);  // flags
    header += "desc";
    putBig(header, 32, 8);
    double rate = kRate;
    std::uint64_t rateBits;
    // memcpy takes the double's bit pattern, which putBig then writes big-endian.
    std::memcpy(&rateBits, &rate, sizeof rate);
    putBig(header, rateBits, 8);
    header += "lpcm";
    putBig(header, 0, 4);  // integer samples, big-endian (one byte each: no order)
    putBig(header, 1, 4);  // bytes per packet
    putBig(header, 1, 4);  // frames per packet
    putBig(header, 1, 4);  // channels
    putBig(header, 8, 4);  // bits per channel
    header += "data";
    putBig(header, 4 + samples, 8);
    putBig(header, 0, 4);  // edit count
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // True only when the whole header went out in one write and the file was extended to header
    // plus samples; the added bytes read back as zeros without having been written.
    bool ok = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
              ::ftruncate(fd, static_cast<off_t>(header.size() + samples)) == 0;
    ::close(fd);
    return ok;
}

}  // namespace tovimar::test
