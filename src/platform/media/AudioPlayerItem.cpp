/*
 * Implements the player item around a shared State that holds its status, duration, metadata,
 * playback clock and buffer flags. A decode thread reports through DecodeBridge, which moves each
 * report to the main run loop and drops it once the State is gone. attach starts decoding and
 * lists the State with the environment's loading items; detach stops the thread but keeps the
 * State, so a later attach resumes from it. Buffer and seek reports carry a generation, so reports
 * from before the latest seek are ignored. The player drives the item through advance, reachedEnd
 * and timeReaching, and hears of changes through the `changed` callback.
 */
#include "platform/media/AudioPlayerItem.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include "platform/media/FFmpegLibraries.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Environment.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/media/MediaDecodeThread.h"
#include "platform/media/NullAudioSink.h"
#include "platform/media/PlaybackClock.h"

namespace platform {

namespace {

// Runs on the decoding thread: frames go to the sink, everything else to the
// main run loop, where it reaches the item only while the item still exists.
class DecodeBridge : public MediaDecodeThread::Listener {
public:
    // The State is held weakly, so a report still queued after the item is destroyed does nothing.
    // The main-thread link is the one current where the bridge is built, in startDecoding.
    DecodeBridge(std::weak_ptr<AudioPlayerItem::State> state, NullAudioSink& sink)
        : state_(std::move(state)), sink_(sink), link_(MainThreadLink::current()) {}

    void opened(const MediaInput& input) override;
    void failed(const std::string& error) override;
    // Only audio frames reach the sink; frames of any other stream are dropped here.
    void frame(const AVFrame& frame, const AVStream& stream, double) override {
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) sink_.consume(frame);
    }
    void buffered(std::uint64_t generation, double until, bool endOfStream) override;
    void seeked(std::uint64_t generation, double seconds) override;
    void metadataPacket(double seconds, const std::string& packet) override;

private:
    template <class F>
    void toMain(F f) {
        // The weak pointer is locked on the main loop, not on the decoding thread, so `f` runs
        // only while the State still exists at that moment.
        link_.dispatch([state = state_, f = std::move(f)]() mutable {
            if (auto s = state.lock()) f(*s);
        });
    }
    std::weak_ptr<AudioPlayerItem::State> state_;
    NullAudioSink& sink_;
    MainThreadLink link_;
};

}  // namespace

// Kept behind a shared_ptr so the bridge and LoadingItems can refer to it weakly without keeping
// it alive.
struct AudioPlayerItem::State {
    State(Url u, std::vector<std::filesystem::path> r) : url(std::move(u)), roots(std::move(r)), loop(RunLoop::main()) {}
    // The decode thread is stopped first, while the bridge and sink it writes to still exist.
    ~State() { thread.reset(); }

    Url url;
    std::vector<std::filesystem::path> roots;  // empty: the opening rule's default folders
    RunLoop& loop;
    PlayerStatus status = PlayerStatus::Unknown;
    std::string error;
    MediaTime duration = MediaTime::invalid();
    std::vector<MetadataItem> common;
    std::vector<MetadataItem> timed;
    // Batches wait here until playback reaches the time of their first item; advance promotes them
    // one at a time.
    std::vector<std::vector<MetadataItem>> pendingTimed;  // in the order the stream sent them
    PlaybackClock clock;
    double rate = 0;
    double buffered = 0;
    bool endOfStream = false;
    // Raised by each seek; buffered and seeked reports carrying an older value are dropped.
    std::uint64_t generation = 0;
    std::function<void(bool)> seekCompletion;
    // Where playback was when the last seek began, restored if the input turns out unable to seek.
    double beforeSeek = 0;
    bool likelyToKeepUp = false, bufferFull = false, bufferEmpty = true;
    NotificationCenter observers;
    std::function<void()> changed;
    NullAudioSink sink;
    std::unique_ptr<DecodeBridge> bridge;
    std::unique_ptr<MediaDecodeThread> thread;

    double now() const { return loop.now(); }
    void notify(const char* keyPath) { observers.post(keyPath); }
    void tellPlayer() {
        if (changed) changed();
    }
    // Playback moves only while the item is ready.
    void applyRate() { clock.setRate(now(), status == PlayerStatus::ReadyToPlay ? rate : 0); }

    // Only the first open report counts, and none after a failure. Without a duration the item
    // becomes indefinite, which later makes seek refuse. Applying the rate here starts a clock
    // whose rate was set while loading.
    void ready(std::optional<double> seconds, std::vector<MetadataItem> items) {
        if (status != PlayerStatus::Unknown) return;
        duration = seconds ? MediaTime::seconds(*seconds) : MediaTime::indefiniteTime();
        common = std::move(items);
        status = PlayerStatus::ReadyToPlay;
        applyRate();
        notify(kKeyPathDuration);
        notify(kKeyPathStatus);
        tellPlayer();
    }
    // Repeats are ignored. With status Failed, applyRate sets the clock rate to 0, so a failed
    // item never moves.
    void fail(const std::string& why) {
        if (status == PlayerStatus::Failed) return;
        status = PlayerStatus::Failed;
        error = why;
        applyRate();
        thread.reset();
        notify(kKeyPathStatus);
        tellPlayer();
    }
    // The clock waits at `until`: after a seek to 30 s the limit stays 30 until a report such as
    // 32 raises it.
    void bufferedTo(std::uint64_t gen, double until, bool end) {
        if (gen != generation) return;
        buffered = until;
        endOfStream = end;
        clock.setLimit(now(), until);
        tellPlayer();
    }
    // A negative `seconds` means the input could not seek, so playback returns to beforeSeek with
    // no limit; any landing at 0 or later completes with true.
    void seekLanded(std::uint64_t gen, double seconds) {
        if (gen != generation) return;
        if (seconds < 0) {
            // The input cannot seek: playback stays where it was.
            clock.jump(now(), beforeSeek);
            clock.setLimit(now(), PlaybackClock::kNoLimit);
        }
        // Cleared before it runs, so a seek started from inside the completion keeps its own
        // completion.
        if (auto completion = std::exchange(seekCompletion, nullptr)) completion(seconds >= 0);
        tellPlayer();
    }
    void timedMetadataArrived(std::vector<MetadataItem> items) {
        if (items.empty()) return;
        pendingTimed.push_back(std::move(items));
        tellPlayer();
    }
    // Example: buffered 12 and position 10.5 leave 1.5 s ahead, which is not likely to keep up
    // (under 2), not full (under 9) and not empty. At the end of the stream the item is likely to
    // keep up and full, never empty. Observers hear only of flags that change.
    void updateFlags(double position) {
        double ahead = buffered - position;
        bool likely = endOfStream || ahead >= kLikelyToKeepUpSeconds;
        bool full = endOfStream || ahead >= kReadAheadSeconds - 1;
        bool empty = !endOfStream && ahead <= 0;
        if (likely != likelyToKeepUp) {
            likelyToKeepUp = likely;
            notify(kKeyPathPlaybackLikelyToKeepUp);
        }
        if (full != bufferFull) {
            bufferFull = full;
            notify(kKeyPathPlaybackBufferFull);
        }
        if (empty != bufferEmpty) {
            bufferEmpty = empty;
            notify(kKeyPathPlaybackBufferEmpty);
        }
    }
    // Does nothing while a thread runs or after a failure. The bridge is made before the thread,
    // which keeps a reference to it.
    void startDecoding(const std::shared_ptr<State>& self) {
        if (thread || status == PlayerStatus::Failed) return;
        MediaDecodeThread::Options options;
        options.readAheadSeconds = kReadAheadSeconds;
        options.open.timeoutSeconds = mediaTimeoutSeconds();
        options.open.roots = roots;
        bridge = std::make_unique<DecodeBridge>(self, sink);
        thread =
            std::make_unique<MediaDecodeThread>(MediaDecodeThread::openerFor(url.absoluteString()), options, *bridge);
        // Listing the State lets loadingCount see it while it opens or fills its read-ahead.
        LoadingItems::current().add(self);
    }
    // Opening, or decoding up to the read-ahead (as of the last report handed back).
    bool loading() const {
        // Without a thread, or once failed, nothing loads; while opening it always does; once
        // ready, until the stream ends or the buffer is full.
        if (!thread || status == PlayerStatus::Failed) return false;
        return status == PlayerStatus::Unknown || (!endOfStream && !bufferFull);
    }

    // The items of one environment that have started loading (held weakly).
    struct LoadingItems {
        std::vector<std::weak_ptr<State>> items;
        static LoadingItems& current() { return Environment::current().service<LoadingItems>(); }
        void add(const std::shared_ptr<State>& state) {
            // Expired entries are pruned here, on each add, so the list does not keep growing with
            // destroyed items.
            std::erase_if(items, [](const std::weak_ptr<State>& w) { return w.expired(); });
            items.push_back(state);
        }
    };
};

namespace {

void DecodeBridge::opened(const MediaInput& input) {
    // Duration and metadata are read on the decoding thread and copied into the task for the main
    // loop.
    auto seconds = input.durationSeconds();
    auto items = input.commonMetadata();
    toMain(
        [seconds, items = std::move(items)](AudioPlayerItem::State& s) mutable { s.ready(seconds, std::move(items)); });
}

void DecodeBridge::failed(const std::string& error) {
    toMain([error](AudioPlayerItem::State& s) { s.fail(error); });
}

void DecodeBridge::buffered(std::uint64_t generation, double until, bool endOfStream) {
    toMain([=](AudioPlayerItem::State& s) { s.bufferedTo(generation, until, endOfStream); });
}

void DecodeBridge::seeked(std::uint64_t generation, double seconds) {
    toMain([=](AudioPlayerItem::State& s) { s.seekLanded(generation, seconds); });
}

void DecodeBridge::metadataPacket(double seconds, const std::string& packet) {
    // Parsed on the decoding thread with the packet's stream time, which decides when playback
    // reaches its items.
    auto items = parseIcyMetadata(packet, seconds);
    toMain([items = std::move(items)](AudioPlayerItem::State& s) mutable { s.timedMetadataArrived(std::move(items)); });
}

}  // namespace

std::shared_ptr<AudioPlayerItem> AudioPlayerItem::itemWithURL(const Url& url) {
    return std::make_shared<AudioPlayerItem>(url);
}

std::shared_ptr<AudioPlayerItem> AudioPlayerItem::itemWithURL(const Url& url,
                                                              std::vector<std::filesystem::path> roots) {
    return std::make_shared<AudioPlayerItem>(url, std::move(roots));
}

AudioPlayerItem::AudioPlayerItem(Url url, std::vector<std::filesystem::path> roots)
    : state_(std::make_shared<State>(std::move(url), std::move(roots))) {}

AudioPlayerItem::~AudioPlayerItem() = default;

const Url& AudioPlayerItem::url() const { return state_->url; }
PlayerStatus AudioPlayerItem::status() const { return state_->status; }
const std::string& AudioPlayerItem::errorDescription() const { return state_->error; }
MediaTime AudioPlayerItem::duration() const { return state_->duration; }
MediaTime AudioPlayerItem::currentTime() const { return MediaTime::seconds(position()); }
const std::vector<MetadataItem>& AudioPlayerItem::commonMetadata() const { return state_->common; }
const std::vector<MetadataItem>& AudioPlayerItem::timedMetadata() const { return state_->timed; }
double AudioPlayerItem::loadedSeconds() const { return state_->buffered; }
bool AudioPlayerItem::isPlaybackLikelyToKeepUp() const { return state_->likelyToKeepUp; }
bool AudioPlayerItem::isPlaybackBufferFull() const { return state_->bufferFull; }
bool AudioPlayerItem::isPlaybackBufferEmpty() const { return state_->bufferEmpty; }
std::int64_t AudioPlayerItem::samplesDecoded() const { return state_->sink.samplesWritten(); }
int AudioPlayerItem::peakLevel() const { return state_->sink.peak(); }

void AudioPlayerItem::receiveMetadataPacket(const std::string& packet) {
    // The current playhead serves as the packet's time, so the next advance usually makes its
    // items current.
    state_->timedMetadataArrived(parseIcyMetadata(packet, position()));
}

std::size_t AudioPlayerItem::loadingCount() {
    std::size_t count = 0;
    for (const auto& weak : State::LoadingItems::current().items)
        if (auto state = weak.lock(); state && state->loading()) ++count;
    return count;
}

ObserverToken AudioPlayerItem::addObserver(const std::string& keyPath, NotificationCenter::Handler handler) {
    return state_->observers.addObserver(keyPath, std::move(handler));
}

void AudioPlayerItem::attach(std::function<void()> changed) {
    auto& s = *state_;
    s.changed = std::move(changed);
    // Ready without a thread means the item was detached; after decoding restarts, a seek with no
    // tolerance puts the new decoder at the old position.
    bool resuming = !s.thread && s.status == PlayerStatus::ReadyToPlay;
    s.startDecoding(state_);
    // A detached item lost its decoder: the new one starts where playback was.
    if (resuming) seek(position(), 0, nullptr);
}

void AudioPlayerItem::detach() {
    auto& s = *state_;
    // Cleared first so nothing reaches the old player; rate 0 freezes the clock where it is.
    s.changed = nullptr;
    s.rate = 0;
    s.applyRate();
    // The thread goes before the bridge it calls into.
    s.thread.reset();
    s.bridge.reset();
}

double AudioPlayerItem::position() const { return state_->clock.position(state_->now()); }

void AudioPlayerItem::setRate(double rate) {
    state_->rate = rate;
    state_->applyRate();
}

void AudioPlayerItem::setVolume(float volume) { state_->sink.setVolume(volume); }

double AudioPlayerItem::advance() {
    auto& s = *state_;
    double position = s.clock.position(s.now());
    // Batches are never empty, since timedMetadataArrived drops empty ones. When several are due
    // at once, each is announced and the last one stays as the timed metadata.
    while (!s.pendingTimed.empty() && s.pendingTimed.front().front().time <= position) {
        s.timed = std::move(s.pendingTimed.front());
        s.pendingTimed.erase(s.pendingTimed.begin());
        s.notify(kKeyPathTimedMetadata);
    }
    s.updateFlags(position);
    // The decoder keeps its read-ahead relative to this playhead.
    if (s.thread) s.thread->setPlayhead(position);
    return position;
}

// Needs endOfStream, so a clock waiting at a buffering limit is not the end.
bool AudioPlayerItem::reachedEnd() const { return state_->endOfStream && position() >= state_->clock.limit(); }

double AudioPlayerItem::timeReaching(double seconds) const {
    return state_->clock.timeReaching(state_->now(), seconds);
}

void AudioPlayerItem::seek(double seconds, double toleranceBefore, std::function<void(bool)> completion) {
    auto& s = *state_;
    // Example: seek(-3) lands at 0; seek(500) with a 240 s duration lands at 240.
    double target = std::max(0.0, seconds);
    if (s.duration.isNumeric()) target = std::min(target, s.duration.toSeconds());
    // A seek still waiting is told false before this one replaces it.
    if (auto previous = std::exchange(s.seekCompletion, nullptr)) previous(false);
    if (!s.thread || s.duration.indefinite) {
        // Nothing to seek in (not loading, or a live stream).
        if (completion) s.loop.post([completion] { completion(false); });
        return;
    }
    s.beforeSeek = position();
    ++s.generation;
    s.clock.jump(s.now(), target);
    // The limit sits at the target, so playback waits there until the decoder reports new buffered
    // media.
    s.clock.setLimit(s.now(), target);
    s.buffered = target;
    s.endOfStream = false;
    // Metadata queued before the seek no longer matches the new position.
    s.pendingTimed.clear();
    s.seekCompletion = std::move(completion);
    s.thread->seek(s.generation, target, toleranceBefore);
}

}  // namespace platform
