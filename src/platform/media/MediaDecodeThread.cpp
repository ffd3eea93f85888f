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

namespace {

struct StreamDecoder {
    int index = -1;
    AVCodecContext* codec = nullptr;
    double decodedUntil = 0;
};

void freeDecoders(std::vector<StreamDecoder>& decoders) {
    for (auto& d : decoders) avcodec_free_context(&d.codec);
    decoders.clear();
}

bool openDecoder(AVFormatContext* context, int index, std::vector<StreamDecoder>& decoders) {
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
    std::string error;
    std::unique_ptr<MediaInput> input = opener(options_.open, &error);
    if (!input) {
        if (!stopping()) listener_.failed(error.empty() ? "cannot open the media" : error);
        return;
    }
    AVFormatContext* context = input->context();
    std::vector<StreamDecoder> decoders;
    bool decodersOpen = (!options_.decodeAudio || openDecoder(context, input->bestAudioStream(), decoders)) &&
                        (!options_.decodeVideo || openDecoder(context, input->bestVideoStream(), decoders));
    if (!decodersOpen || decoders.empty()) {
        freeDecoders(decoders);
        if (!stopping()) listener_.failed("no stream that can be decoded");
        return;
    }
    listener_.opened(*input);

    // Times are reported from the start of the media, whatever the container's first timestamp.
    const double offset =
        context->start_time != AV_NOPTS_VALUE ? static_cast<double>(context->start_time) / AV_TIME_BASE : 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::uint64_t generation = 0;
    double dropBefore = -std::numeric_limits<double>::infinity();
    double reported = -1;
    bool endOfStream = false;
    std::string lastIcyPacket;

    // Playback can go as far as the stream decoded least far.
    auto bufferedUntil = [&] {
        double until = decoders.front().decodedUntil;
        for (const auto& d : decoders) until = std::min(until, d.decodedUntil);
        return until;
    };
    auto receiveFrames = [&](StreamDecoder& d) {
        const AVStream* stream = context->streams[d.index];
        while (avcodec_receive_frame(d.codec, frame) >= 0) {
            std::int64_t ts = frame->best_effort_timestamp;
            double start = ts != AV_NOPTS_VALUE ? ts * av_q2d(stream->time_base) - offset : d.decodedUntil;
            double length = 0;
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0)
                length = static_cast<double>(frame->nb_samples) / frame->sample_rate;
            else if (frame->pkt_duration > 0)
                length = frame->pkt_duration * av_q2d(stream->time_base);
            if (start + length >= dropBefore) {
                listener_.frame(*frame, *stream, start);
                d.decodedUntil = std::max(d.decodedUntil, start + length);
            }
            av_frame_unref(frame);
        }
    };

    while (true) {
        SeekRequest request;
        bool seekNow = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            auto hasWork = [&] {
                return stopping() || seekPending_ ||
                       (!endOfStream && bufferedUntil() < playhead_ + options_.readAheadSeconds);
            };
            bufferedUntil_ = bufferedUntil();
            endOfStream_ = endOfStream;
            if (!hasWork()) {
                idle_ = true;
                wake_.wait(lock, hasWork);
            }
            idle_ = false;
            if (stopping()) break;
            if (seekPending_) {
                request = seek_;
                seekPending_ = false;
                seekNow = true;
            }
        }
        if (seekNow) {
            auto target = static_cast<std::int64_t>((request.seconds + offset) * AV_TIME_BASE);
            int code = avformat_seek_file(context, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0);
            generation = request.generation;
            if (code < 0) {
                listener_.seeked(generation, -1);
                continue;
            }
            for (auto& d : decoders) {
                avcodec_flush_buffers(d.codec);
                d.decodedUntil = request.seconds;
            }
            endOfStream = false;
            dropBefore = request.seconds - request.toleranceBefore;
            reported = -1;
            listener_.seeked(generation, request.seconds);
            continue;
        }

        int code = av_read_frame(context, packet);
        if (code == AVERROR(EAGAIN)) continue;
        if (code < 0) {
            if (stopping()) break;
            if (code != AVERROR_EOF && !(context->pb && avio_feof(context->pb))) {
                listener_.failed(mediaErrorText(code));
                break;
            }
            // Drain what the decoders still hold.
            for (auto& d : decoders) {
                avcodec_send_packet(d.codec, nullptr);
                receiveFrames(d);
            }
            endOfStream = true;
            double until = 0;
            for (const auto& d : decoders) until = std::max(until, d.decodedUntil);
            listener_.buffered(generation, until, true);
            continue;
        }
        if (auto icy = input->icyMetadataPacket(); icy && *icy != lastIcyPacket) {
            lastIcyPacket = *icy;
            const AVStream* stream = context->streams[packet->stream_index];
            double at =
                packet->pts != AV_NOPTS_VALUE ? packet->pts * av_q2d(stream->time_base) - offset : bufferedUntil();
            listener_.metadataPacket(std::max(0.0, at), lastIcyPacket);
        }
        for (auto& d : decoders) {
            if (d.index != packet->stream_index) continue;
            // A full decoder hands its frames over first; a packet it refuses
            // is skipped and the stream goes on.
            int sent = avcodec_send_packet(d.codec, packet);
            receiveFrames(d);
            if (sent == AVERROR(EAGAIN) && avcodec_send_packet(d.codec, packet) >= 0) receiveFrames(d);
        }
        av_packet_unref(packet);
        double until = bufferedUntil();
        if (until - reported >= options_.reportInterval) {
            reported = until;
            listener_.buffered(generation, until, false);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    freeDecoders(decoders);
}

}  // namespace platform
