#include "platform/media/MediaDecodeThread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform {

// One stream the thread decodes, and how far it has decoded.
struct MediaStreamDecoder {
    int index = -1;
    AVCodecContext* codec = nullptr;
    double decodedUntil = 0;
};

namespace {

void freeDecoders(std::vector<MediaStreamDecoder>& decoders) {
    for (auto& d : decoders) avcodec_free_context(&d.codec);
    decoders.clear();
}

bool openDecoder(AVFormatContext* context, int index, std::vector<MediaStreamDecoder>& decoders) {
    if (index < 0) return true;
    const AVStream* stream = context->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return false;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return false;
    if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return false;
    }
    c->pkt_timebase = stream->time_base;
    decoders.push_back({index, c, 0});
    return true;
}

}  // namespace

MediaDecodeThread::MediaDecodeThread(Opener opener, Options options, Listener& listener)
    : options_(std::move(options)), listener_(listener) {
    options_.open.cancel = cancel_;
    thread_ = std::thread([this, opener = std::move(opener)]() mutable { run(std::move(opener)); });
}

MediaDecodeThread::Opener MediaDecodeThread::openerFor(std::string address) {
    return [address = std::move(address)](const MediaOpenOptions& options, std::string* error) {
        return MediaInput::open(address, options, error);
    };
}

MediaDecodeThread::~MediaDecodeThread() { stop(); }

void MediaDecodeThread::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancel_->store(true);
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool MediaDecodeThread::stopping() const { return cancel_->load(); }

void MediaDecodeThread::setPlayhead(double seconds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        playhead_ = seconds;
        // Busy from now when the new playhead leaves the thread work to do.
        if (running_ && !endOfStream_ && bufferedUntil_ < playhead_ + options_.readAheadSeconds) idle_ = false;
    }
    wake_.notify_all();
}

void MediaDecodeThread::seek(std::uint64_t generation, double seconds, double toleranceBefore) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seek_ = {generation, std::max(0.0, seconds), std::max(0.0, toleranceBefore)};
        seekPending_ = true;
        if (running_) idle_ = false;
    }
    wake_.notify_all();
}

// What one run of the thread works on: the open input, its decoders, the
// packet and frame it reuses, and where decoding stands. The input goes last.
struct MediaDecodeThread::Decoding {
    std::unique_ptr<MediaInput> input;
    AVFormatContext* context = nullptr;
    std::vector<MediaStreamDecoder> decoders;
    // Times are reported from the start of the media, whatever the container's first timestamp.
    double offset = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::uint64_t generation = 0;
    double dropBefore = -std::numeric_limits<double>::infinity();
    double reported = -1;
    bool endOfStream = false;
    std::string lastIcyPacket;

    Decoding() = default;
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;
    ~Decoding() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        freeDecoders(decoders);
    }

    // Playback can go as far as the stream decoded least far.
    double bufferedUntil() const {
        double until = decoders.front().decodedUntil;
        for (const auto& d : decoders) until = std::min(until, d.decodedUntil);
        return until;
    }
};

void MediaDecodeThread::run(Opener opener) {
    // Whichever way the thread ends, it is idle from then on.
    struct Ended {
        MediaDecodeThread& t;
        ~Ended() {
            std::lock_guard<std::mutex> lock(t.mutex_);
            t.running_ = false;
            t.idle_ = true;
        }
    } ended{*this};
    Decoding decoding;
    if (!open(opener, decoding)) return;
    while (true) {
        SeekRequest request;
        Work work = waitForWork(decoding, request);
        if (work == Work::Stop) break;
        if (work == Work::Seek) {
            seekTo(decoding, request);
            continue;
        }
        if (!readAndDecode(decoding)) break;
    }
}

bool MediaDecodeThread::open(const Opener& opener, Decoding& decoding) {
    std::string error;
    decoding.input = opener(options_.open, &error);
    if (!decoding.input) {
        if (!stopping()) listener_.failed(error.empty() ? "cannot open the media" : error);
        return false;
    }
    AVFormatContext* context = decoding.context = decoding.input->context();
    auto& decoders = decoding.decoders;
    bool decodersOpen = (!options_.decodeAudio || openDecoder(context, decoding.input->bestAudioStream(), decoders)) &&
                        (!options_.decodeVideo || openDecoder(context, decoding.input->bestVideoStream(), decoders));
    if (!decodersOpen || decoders.empty()) {
        freeDecoders(decoders);
        if (!stopping()) listener_.failed("no stream that can be decoded");
        return false;
    }
    listener_.opened(*decoding.input);

    decoding.offset =
        context->start_time != AV_NOPTS_VALUE ? static_cast<double>(context->start_time) / AV_TIME_BASE : 0;
    decoding.packet = av_packet_alloc();
    decoding.frame = av_frame_alloc();
    return true;
}

MediaDecodeThread::Work MediaDecodeThread::waitForWork(const Decoding& decoding, SeekRequest& request) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto hasWork = [&] {
        return stopping() || seekPending_ ||
               (!decoding.endOfStream && decoding.bufferedUntil() < playhead_ + options_.readAheadSeconds);
    };
    bufferedUntil_ = decoding.bufferedUntil();
    endOfStream_ = decoding.endOfStream;
    if (!hasWork()) {
        idle_ = true;
        wake_.wait(lock, hasWork);
    }
    idle_ = false;
    if (stopping()) return Work::Stop;
    if (!seekPending_) return Work::Read;
    request = seek_;
    seekPending_ = false;
    return Work::Seek;
}

void MediaDecodeThread::seekTo(Decoding& decoding, const SeekRequest& request) {
    auto target = static_cast<std::int64_t>((request.seconds + decoding.offset) * AV_TIME_BASE);
    int code = avformat_seek_file(decoding.context, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0);
    decoding.generation = request.generation;
    if (code < 0) {
        listener_.seeked(decoding.generation, -1);
        return;
    }
    for (auto& d : decoding.decoders) {
        avcodec_flush_buffers(d.codec);
        d.decodedUntil = request.seconds;
    }
    decoding.endOfStream = false;
    decoding.dropBefore = request.seconds - request.toleranceBefore;
    decoding.reported = -1;
    listener_.seeked(decoding.generation, request.seconds);
}

bool MediaDecodeThread::readAndDecode(Decoding& decoding) {
    AVFormatContext* context = decoding.context;
    AVPacket* packet = decoding.packet;
    int code = av_read_frame(context, packet);
    if (code == AVERROR(EAGAIN)) return true;
    if (code < 0) {
        if (stopping()) return false;
        if (code != AVERROR_EOF && !(context->pb && avio_feof(context->pb))) {
            listener_.failed(mediaErrorText(code));
            return false;
        }
        drainAtEnd(decoding);
        return true;
    }
    reportIcyMetadata(decoding);
    for (auto& d : decoding.decoders) {
        if (d.index != packet->stream_index) continue;
        // A full decoder hands its frames over first; a packet it refuses
        // is skipped and the stream goes on.
        int sent = avcodec_send_packet(d.codec, packet);
        receiveFrames(decoding, d);
        if (sent == AVERROR(EAGAIN) && avcodec_send_packet(d.codec, packet) >= 0) receiveFrames(decoding, d);
    }
    av_packet_unref(packet);
    double until = decoding.bufferedUntil();
    if (until - decoding.reported >= options_.reportInterval) {
        decoding.reported = until;
        listener_.buffered(decoding.generation, until, false);
    }
    return true;
}

void MediaDecodeThread::drainAtEnd(Decoding& decoding) {
    // Drain what the decoders still hold.
    for (auto& d : decoding.decoders) {
        avcodec_send_packet(d.codec, nullptr);
        receiveFrames(decoding, d);
    }
    decoding.endOfStream = true;
    double until = 0;
    for (const auto& d : decoding.decoders) until = std::max(until, d.decodedUntil);
    listener_.buffered(decoding.generation, until, true);
}

void MediaDecodeThread::reportIcyMetadata(Decoding& decoding) {
    auto icy = decoding.input->icyMetadataPacket();
    if (!icy || *icy == decoding.lastIcyPacket) return;
    decoding.lastIcyPacket = *icy;
    const AVPacket* packet = decoding.packet;
    const AVStream* stream = decoding.context->streams[packet->stream_index];
    double at = packet->pts != AV_NOPTS_VALUE ? packet->pts * av_q2d(stream->time_base) - decoding.offset
                                              : decoding.bufferedUntil();
    listener_.metadataPacket(std::max(0.0, at), decoding.lastIcyPacket);
}

void MediaDecodeThread::receiveFrames(Decoding& decoding, MediaStreamDecoder& d) {
    const AVStream* stream = decoding.context->streams[d.index];
    AVFrame* frame = decoding.frame;
    while (avcodec_receive_frame(d.codec, frame) >= 0) {
        std::int64_t ts = frame->best_effort_timestamp;
        double start = ts != AV_NOPTS_VALUE ? ts * av_q2d(stream->time_base) - decoding.offset : d.decodedUntil;
        double length = 0;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0)
            length = static_cast<double>(frame->nb_samples) / frame->sample_rate;
        else if (frame->pkt_duration > 0)
            length = frame->pkt_duration * av_q2d(stream->time_base);
        if (start + length >= decoding.dropBefore) {
            listener_.frame(*frame, *stream, start);
            d.decodedUntil = std::max(d.decodedUntil, start + length);
        }
        av_frame_unref(frame);
    }
}

}  // namespace platform
