#pragma once
// A worker thread that opens an input through the opening rule (or any opener
// given), then reads and decodes it ahead of the playhead: it decodes until
// `readAheadSeconds` past the playhead the owner last published, then waits.
// It seeks on request, passes every decoded frame to its listener (the sink),
// and reports how far it has decoded, the end of the stream, seeks, ICY
// metadata packets and failures. Listener calls come on the worker thread; the
// owner hands them to the main run loop. Stopping (or destroying) cancels a
// blocking open or read and makes sure the listener is never called again;
// the thread then closes its input and decoders on its own, so the owner is
// not held up while it does (it is joined once it has ended, and at the
// latest when the process exits).
//
// The audio player decodes its item's audio with it; a video engine can run
// the same thread with video decoding on and an opener over its own cache.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/media/MediaInput.h"

extern "C" {
struct AVFrame;
struct AVStream;
}

namespace platform {

class MediaDecodeThread {
public:
    using Opener = std::function<std::unique_ptr<MediaInput>(const MediaOpenOptions&, std::string* error)>;

    class Listener {
    public:
        virtual ~Listener() = default;
        // The input is open and its decoders are ready.
        virtual void opened(const MediaInput& input) {}
        // Opening or reading failed (never after stop()).
        virtual void failed(const std::string& error) {}
        // A decoded frame, `seconds` from the start of the media.
        virtual void frame(const AVFrame& frame, const AVStream& stream, double seconds) {}
        // Decoded up to `until` seconds since the seek of `generation` (0 before any seek).
        virtual void buffered(std::uint64_t generation, double until, bool endOfStream) {}
        // The seek of `generation` landed at `seconds`; negative when the input cannot seek.
        virtual void seeked(std::uint64_t generation, double seconds) {}
        // A new ICY metadata packet, read with the media at `seconds`.
        virtual void metadataPacket(double seconds, const std::string& packet) {}
        // The thread has become idle (see idle()): it waits with nothing to
        // do, or it has ended.
        virtual void becameIdle() {}
    };

    struct Options {
        double readAheadSeconds = 10;
        bool decodeAudio = true;
        bool decodeVideo = false;
        // Decoded time between two `buffered` reports.
        double reportInterval = 0.25;
        MediaOpenOptions open;  // its cancel flag is the thread's own
    };

    MediaDecodeThread(Opener opener, Options options, Listener& listener);
    // An opener that opens `address` through the opening rule.
    static Opener openerFor(std::string address);
    ~MediaDecodeThread();
    MediaDecodeThread(const MediaDecodeThread&) = delete;
    MediaDecodeThread& operator=(const MediaDecodeThread&) = delete;

    // The position playback has reached; the thread keeps decoding up to the
    // read-ahead past it.
    void setPlayhead(double seconds);
    // Moves decoding to `seconds`. Frames ending more than `toleranceBefore`
    // before it are dropped. Later requests replace earlier ones not yet run.
    void seek(std::uint64_t generation, double seconds, double toleranceBefore);
    // Returns at once; no listener call starts after it, and one under way
    // has ended by the time it returns.
    void stop();
    // True while the thread waits with nothing to do (decoded far enough, at
    // the end of the stream) or has ended; false while it opens, reads,
    // decodes or seeks. Any thread.
    bool idle() const;

private:
    // What the thread works with, shared with it so that it can finish after
    // this object has gone.
    struct Worker;
    std::shared_ptr<Worker> worker_;
    std::thread thread_;
};

}  // namespace platform
