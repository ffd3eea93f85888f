#include "platform/media/MediaDecodeThread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/media/FFmpegLibraries.h"

namespace platform {

namespace {

// One stream the thread decodes, and how far it has decoded.
struct MediaStreamDecoder {
    int index = -1;
    AVCodecContext* codec = nullptr;
    double decodedUntil = 0;
};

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

// What one run of the thread works on: the open input, its decoders, the
// packet and frame it reuses, and where decoding stands. The input goes last.
struct Decoding {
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

// Decoding threads whose owners have let them go: each is joined once it has
// ended, and at the latest when the process exits, so that none runs on past
// the end of the program. A thread of the process this one was forked from
// does not exist here and is only let go.
class EndingThreads {
public:
    static EndingThreads& instance() {
        static EndingThreads threads;
        return threads;
    }
    void add(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(threads_, [](Entry& e) {
            if (e.process == ::getpid() && !e.ended->load()) return false;
            finish(e);
            return true;
        });
        threads_.push_back({std::move(thread), std::move(ended), ::getpid()});
    }
    ~EndingThreads() {
        for (auto& e : threads_) finish(e);
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<const std::atomic<bool>> ended;
        pid_t process;
    };
    static void finish(Entry& e) {
        if (e.process == ::getpid())
            e.thread.join();
        else
            e.thread.detach();
    }
    std::mutex mutex_;
    std::vector<Entry> threads_;
};

}  // namespace

// Everything the thread works with. The owner and the thread share it, so the
// thread can close its input after the owner has gone; the listener is only
// reached through `tell`, which stops for good once the owner stops.
struct MediaDecodeThread::Worker {
    struct SeekRequest {
        std::uint64_t generation = 0;
        double seconds = 0;
        double toleranceBefore = 0;
    };
    enum class Work { Stop, Seek, Read };

    Worker(Options o, Listener& l) : options(std::move(o)), listener(&l) {
        options.open.cancel = cancel;
        // The app's folders are read here, on the owner's thread: the thread
        // may still be opening after the owner and its environment have gone.
        if (options.open.roots.empty()) options.open.roots = defaultMediaRoots();
    }

    Options options;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    mutable std::mutex mutex;
    std::condition_variable wake;
    double playhead = 0;
    bool seekPending = false;
    SeekRequest seek;
    // What the thread last saw, so a new playhead can tell whether it wakes it.
    double bufferedUntil = 0;
    bool endOfStream = false;
    bool running = true;
    std::atomic<bool> idle{false};
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    // Held through every listener call; a stop made from inside one (on this
    // thread) takes it again.
    std::recursive_mutex listenerMutex;
    Listener* listener;

    template <class F>
    void tell(F f) {
        std::lock_guard<std::recursive_mutex> lock(listenerMutex);
        if (listener) f(*listener);
    }

    // The thread's body, in named steps: open the input and its decoders, then
    // wait for work, seek, or read and decode one packet, until stopped.
    void run(const Opener& opener);
    bool open(const Opener& opener, Decoding& decoding);
    Work waitForWork(const Decoding& decoding, SeekRequest& request);
    void seekTo(Decoding& decoding, const SeekRequest& request);
    // False when the thread is to end (stopped, or a read error reported).
    bool readAndDecode(Decoding& decoding);
    void drainAtEnd(Decoding& decoding);
    void reportIcyMetadata(Decoding& decoding);
    void receiveFrames(Decoding& decoding, MediaStreamDecoder& decoder);
    bool stopping() const { return cancel->load(); }
};

MediaDecodeThread::MediaDecodeThread(Opener opener, Options options, Listener& listener)
    : worker_(std::make_shared<Worker>(std::move(options), listener)) {
    thread_ = std::thread([worker = worker_, opener = std::move(opener)] {
        worker->run(opener);
        worker->tell([](Listener& l) { l.becameIdle(); });
        worker->ended->store(true);
    });
}

MediaDecodeThread::Opener MediaDecodeThread::openerFor(std::string address) {
    return [address = std::move(address)](const MediaOpenOptions& options, std::string* error) {
        return MediaInput::open(address, options, error);
    };
}

MediaDecodeThread::~MediaDecodeThread() {
    stop();
    if (thread_.joinable()) EndingThreads::instance().add(std::move(thread_), worker_->ended);
}

void MediaDecodeThread::stop() {
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->cancel->store(true);
    }
    worker_->wake.notify_all();
    std::lock_guard<std::recursive_mutex> lock(worker_->listenerMutex);
    worker_->listener = nullptr;
}

bool MediaDecodeThread::idle() const { return worker_->idle.load(); }

void MediaDecodeThread::setPlayhead(double seconds) {
    auto& w = *worker_;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.playhead = seconds;
        // Busy from now when the new playhead leaves the thread work to do.
        if (w.running && !w.endOfStream && w.bufferedUntil < w.playhead + w.options.readAheadSeconds) w.idle = false;
    }
    w.wake.notify_all();
}

void MediaDecodeThread::seek(std::uint64_t generation, double seconds, double toleranceBefore) {
    auto& w = *worker_;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.seek = {generation, std::max(0.0, seconds), std::max(0.0, toleranceBefore)};
        w.seekPending = true;
        if (w.running) w.idle = false;
    }
    w.wake.notify_all();
}

void MediaDecodeThread::Worker::run(const Opener& opener) {
    // Whichever way the thread ends, it is idle from then on.
    struct Ended {
        Worker& t;
        ~Ended() {
            std::lock_guard<std::mutex> lock(t.mutex);
            t.running = false;
            t.idle = true;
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

bool MediaDecodeThread::Worker::open(const Opener& opener, Decoding& decoding) {
    std::string error;
    decoding.input = opener(options.open, &error);
    if (!decoding.input) {
        if (!stopping()) tell([&](Listener& l) { l.failed(error.empty() ? "cannot open the media" : error); });
        return false;
    }
    AVFormatContext* context = decoding.context = decoding.input->context();
    auto& decoders = decoding.decoders;
    bool decodersOpen = (!options.decodeAudio || openDecoder(context, decoding.input->bestAudioStream(), decoders)) &&
                        (!options.decodeVideo || openDecoder(context, decoding.input->bestVideoStream(), decoders));
    if (!decodersOpen || decoders.empty()) {
        freeDecoders(decoders);
        if (!stopping()) tell([&](Listener& l) { l.failed("no stream that can be decoded"); });
        return false;
    }
    tell([&](Listener& l) { l.opened(*decoding.input); });

    decoding.offset =
        context->start_time != AV_NOPTS_VALUE ? static_cast<double>(context->start_time) / AV_TIME_BASE : 0;
    decoding.packet = av_packet_alloc();
    decoding.frame = av_frame_alloc();
    return true;
}

MediaDecodeThread::Worker::Work MediaDecodeThread::Worker::waitForWork(const Decoding& decoding, SeekRequest& request) {
    std::unique_lock<std::mutex> lock(mutex);
    auto hasWork = [&] {
        return stopping() || seekPending ||
               (!decoding.endOfStream && decoding.bufferedUntil() < playhead + options.readAheadSeconds);
    };
    bufferedUntil = decoding.bufferedUntil();
    endOfStream = decoding.endOfStream;
    if (!hasWork()) {
        idle = true;
        lock.unlock();
        tell([](Listener& l) { l.becameIdle(); });
        lock.lock();
        wake.wait(lock, hasWork);
    }
    idle = false;
    if (stopping()) return Work::Stop;
    if (!seekPending) return Work::Read;
    request = seek;
    seekPending = false;
    return Work::Seek;
}

void MediaDecodeThread::Worker::seekTo(Decoding& decoding, const SeekRequest& request) {
    auto target = static_cast<std::int64_t>((request.seconds + decoding.offset) * AV_TIME_BASE);
    int code = avformat_seek_file(decoding.context, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0);
    decoding.generation = request.generation;
    if (code < 0) {
        tell([&](Listener& l) { l.seeked(decoding.generation, -1); });
        return;
    }
    for (auto& d : decoding.decoders) {
        avcodec_flush_buffers(d.codec);
        d.decodedUntil = request.seconds;
    }
    decoding.endOfStream = false;
    decoding.dropBefore = request.seconds - request.toleranceBefore;
    decoding.reported = -1;
    tell([&](Listener& l) { l.seeked(decoding.generation, request.seconds); });
}

bool MediaDecodeThread::Worker::readAndDecode(Decoding& decoding) {
    AVFormatContext* context = decoding.context;
    AVPacket* packet = decoding.packet;
    int code = av_read_frame(context, packet);
    if (code == AVERROR(EAGAIN)) return true;
    if (code < 0) {
        if (stopping()) return false;
        if (code != AVERROR_EOF && !(context->pb && avio_feof(context->pb))) {
            tell([&](Listener& l) { l.failed(mediaErrorText(code)); });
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
    if (until - decoding.reported >= options.reportInterval) {
        decoding.reported = until;
        tell([&](Listener& l) { l.buffered(decoding.generation, until, false); });
    }
    return true;
}

void MediaDecodeThread::Worker::drainAtEnd(Decoding& decoding) {
    // Drain what the decoders still hold.
    for (auto& d : decoding.decoders) {
        avcodec_send_packet(d.codec, nullptr);
        receiveFrames(decoding, d);
    }
    decoding.endOfStream = true;
    double until = 0;
    for (const auto& d : decoding.decoders) until = std::max(until, d.decodedUntil);
    tell([&](Listener& l) { l.buffered(decoding.generation, until, true); });
}

void MediaDecodeThread::Worker::reportIcyMetadata(Decoding& decoding) {
    auto icy = decoding.input->icyMetadataPacket();
    if (!icy || *icy == decoding.lastIcyPacket) return;
    decoding.lastIcyPacket = *icy;
    const AVPacket* packet = decoding.packet;
    const AVStream* stream = decoding.context->streams[packet->stream_index];
    double at = packet->pts != AV_NOPTS_VALUE ? packet->pts * av_q2d(stream->time_base) - decoding.offset
                                              : decoding.bufferedUntil();
    tell([&](Listener& l) { l.metadataPacket(std::max(0.0, at), decoding.lastIcyPacket); });
}

void MediaDecodeThread::Worker::receiveFrames(Decoding& decoding, MediaStreamDecoder& d) {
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
            tell([&](Listener& l) { l.frame(*frame, *stream, start); });
            d.decodedUntil = std::max(d.decodedUntil, start + length);
        }
        av_frame_unref(frame);
    }
}

}  // namespace platform
