/*
 * Plays a media source through FFmpeg on a decoding thread, while the main run loop keeps a
 * playback clock and a state machine decides what each call may do. prepareAsync builds a Session
 * that holds the thread, an optional segment cache for network sources, and the clock. The
 * session's Bridge counts video frames and sinks audio on the decoding thread and posts everything
 * else to the main loop, where it reaches the engine only if that session is still current.
 * Buffered reports move the clock's limit. A mark timer set for when the clock reaches that limit
 * either completes playback or starts buffering, and a quarter-second tick reports buffering,
 * cache, download rate and video lag.
 */
#include "platform/media/FFmpegVideoPlayer.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/core/Environment.h"
#include "platform/core/Queues.h"
#include "platform/core/Sandbox.h"
#include "platform/media/FFmpegLibraries.h"
#include "platform/media/MediaDecodeThread.h"
#include "platform/media/NullAudioSink.h"
#include "platform/media/PlaybackClock.h"
#include "platform/media/SegmentCache.h"
#include "platform/media/VideoFrames.h"
#include "platform/ui/Describe.h"

namespace platform::media {

namespace fs = std::filesystem;

namespace {

// tick runs at this period, so kTicksPerRateReport of 4 gives one rate report per second.
constexpr double kTickSeconds = 0.25;
// Ticks between two download-rate reports (one second).
constexpr int kTicksPerRateReport = 4;
// A video frame this far behind the position while audio goes on: the video lags.
constexpr double kLagSeconds = 0.5;

// The segment cache as the input's byte source; the engine keeps the cache too,
// to read its progress.
class CacheSource : public MediaByteSource {
public:
    explicit CacheSource(std::shared_ptr<SegmentCache> cache) : cache_(std::move(cache)) {}
    // Whatever the cache's read returns; a read waiting in the cache is ended by Session's
    // destructor.
    int read(std::uint8_t* buffer, int size) override { return cache_->read(buffer, size); }
    bool seek(std::int64_t offset) override { return cache_->seek(offset); }
    std::int64_t size() override { return cache_->size(); }

private:
    std::shared_ptr<SegmentCache> cache_;
};

// Any mode other than the three named ones is described as aspect fit, the same default
// contentModeFor uses.
const char* fillModeName(int mode) {
    switch (mode) {
        case VideoPlayerEngine::kFillModeAspectFill: return "aspect fill";
        case VideoPlayerEngine::kFillModeStretch: return "stretch";
        case VideoPlayerEngine::kFillModeOriginal: return "original size";
        default: return "aspect fit";
    }
}

ui::ContentMode contentModeFor(int mode) {
    switch (mode) {
        case VideoPlayerEngine::kFillModeAspectFill: return ui::ContentMode::ScaleAspectFill;
        case VideoPlayerEngine::kFillModeStretch: return ui::ContentMode::ScaleToFill;
        case VideoPlayerEngine::kFillModeOriginal: return ui::ContentMode::Center;
        default: return ui::ContentMode::ScaleAspectFit;
    }
}

}  // namespace

// One prepared source: its decoding thread, its cache and its clock.
struct FFmpegVideoPlayer::Session {
    class Bridge;

    // Taken from the engine's sessionId_ counter; the bridge compares it with the engine's current
    // session to drop work from a session that has been replaced.
    std::uint64_t id = 0;
    // True when the source resolved to a network address; such a session gets a picture opener
    // only through the cache.
    bool network = false;
    std::shared_ptr<SegmentCache> cache;
    // Consumes decoded audio on the decoding thread; samplesDecoded reads its count.
    NullAudioSink sink;
    // Guards frameTimes, which the decoding thread writes and the main thread reads.
    mutable std::mutex framesMutex;
    std::vector<double> frameTimes;  // of the video frames decoded since the last seek, in order
    // Written by the decoding thread when the input opens, and read by tick on the main thread.
    std::atomic<bool> hasVideo{false};

    // Main thread only.
    PlaybackClock clock;
    // In seconds; it is 0 while unknown, and bufferedTo then takes the end-of-stream position as
    // the duration.
    double duration = 0;
    bool seekable = false;
    // The position in seconds up to which the current generation has been decoded.
    double buffered = 0;
    bool endOfStream = false;
    // Counts seeks. Buffered and seeked reports that carry an older generation are ignored, so a
    // late report from before the last seek cannot move the clock.
    std::uint64_t generation = 0;
    // The clock's position when the latest seek began; it is restored if the input cannot seek.
    double beforeSeek = 0;
    // True between the delegate's bufferingStart and its bufferingEnd.
    bool buffering = false;
    // Set to -1 so that the first bufferingUpdate of a new buffering stretch is sent even at 0%.
    int lastPercent = -1;
    int ticks = 0;
    // The cache ranges last sent to the delegate, so the same ranges are not sent twice.
    std::vector<RangeMap::Range> reportedRanges;
    bool cacheCompleteReported = false;
    // Whether the last tick found the video lagging; videoTrackLagging is sent only when this
    // changes from false to true.
    bool lagging = false;

    // Opens the source again to draw the frame that shows (none for network
    // media read without the cache: that would download it a second time).
    MediaDecodeThread::Opener pictureOpener;
    MediaOpenOptions open;

    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<MediaDecodeThread> thread;
    // Keeps the run loop's background-work registration for as long as the session lives.
    std::shared_ptr<void> work;

    ~Session();
    // Counts the frames whose time is at or before seconds; the 1e-6 slack keeps a frame that sits
    // exactly at the position counted despite rounding. Example: times {0, 0.04, 0.08} with
    // seconds 0.04 give 2.
    int framesUntil(double seconds) const {
        std::lock_guard<std::mutex> lock(framesMutex);
        return static_cast<int>(std::upper_bound(frameTimes.begin(), frameTimes.end(), seconds + 1e-6) -
                                frameTimes.begin());
    }
    // Returns -1 when no frame has been decoded since the last seek; tick treats that as not
    // lagging.
    double lastFrameTime() const {
        std::lock_guard<std::mutex> lock(framesMutex);
        return frameTimes.empty() ? -1 : frameTimes.back();
    }
    // Whether the virtual clock must wait for this session's thread.
    bool busy() const {
        if (!thread || thread->idle()) return false;
        // A thread that is only waiting for the cache's peer is not counted as busy, so the
        // virtual clock may go on meanwhile.
        return !(cache && cache->waitingForPeer());
    }
};

// Runs on the decoding thread: frames are counted and sunk there, everything
// else goes to the main run loop, where it reaches the engine only while the
// session still runs.
class FFmpegVideoPlayer::Session::Bridge : public MediaDecodeThread::Listener {
public:
    Bridge(std::weak_ptr<FFmpegVideoPlayer> engine, Session& session)
        : engine_(std::move(engine)), session_(session), id_(session.id), link_(MainThreadLink::current()) {}

    // Reads the duration and seekability on the decoding thread and passes them on by copy. A
    // source with no known duration reports 0. Seekable here means the I/O context allows normal
    // byte seeks.
    void opened(const MediaInput& input) override {
        double seconds = input.durationSeconds().value_or(0);
        const AVFormatContext* context = input.context();
        bool seekable = context && context->pb && (context->pb->seekable & AVIO_SEEKABLE_NORMAL);
        session_.hasVideo = input.bestVideoStream() >= 0;
        toMain([=](FFmpegVideoPlayer& e) { e.opened(seconds, seekable); });
    }
    void failed(const std::string& error) override {
        toMain([error](FFmpegVideoPlayer& e) { e.failedWith(error); });
    }
    // Audio frames go to the null sink. For a video frame only its time is kept, inserted at its
    // upper bound so the list stays sorted for framesUntil's binary search.
    void frame(const AVFrame& frame, const AVStream& stream, double seconds) override {
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            session_.sink.consume(frame);
            return;
        }
        std::lock_guard<std::mutex> lock(session_.framesMutex);
        auto& times = session_.frameTimes;
        times.insert(std::upper_bound(times.begin(), times.end(), seconds), seconds);
    }
    void buffered(std::uint64_t generation, double until, bool endOfStream) override {
        toMain([=](FFmpegVideoPlayer& e) { e.bufferedTo(generation, until, endOfStream); });
    }
    // A negative value means the seek failed; the old frame times are then kept, because the
    // picture did not move.
    void seeked(std::uint64_t generation, double seconds) override {
        if (seconds >= 0) {
            // Frames decoded before the seek are not the ones shown after it.
            std::lock_guard<std::mutex> lock(session_.framesMutex);
            session_.frameTimes.clear();
        }
        toMain([=](FFmpegVideoPlayer& e) { e.seekLanded(generation, seconds); });
    }
    // The virtual clock waits while the thread is busy: tell it at once.
    void becameIdle() override { link_.wakeUp(); }

private:
    // Posts f to the main loop. It runs there only if the engine still exists and its current
    // session has this bridge's id, so reports from a session that was stopped or replaced are
    // dropped.
    template <class F>
    void toMain(F f) {
        link_.dispatch([engine = engine_, id = id_, f = std::move(f)]() mutable {
            auto e = engine.lock();
            if (e && e->session_ && e->session_->id == id) f(*e);
        });
    }
    std::weak_ptr<FFmpegVideoPlayer> engine_;
    // A reference, not ownership: the Session owns this bridge and joins the thread before the
    // bridge is destroyed.
    Session& session_;
    std::uint64_t id_;
    MainThreadLink link_;
};

FFmpegVideoPlayer::Session::~Session() {
    // A read waiting in the cache ends first, then the thread is joined.
    if (cache) cache->cancel();
    // Joining here, before the members are destroyed, keeps the frame list, the sink and the
    // bridge alive while the thread might still use them.
    thread.reset();
}

FFmpegVideoPlayer::FFmpegVideoPlayer() = default;

// Ends the session first, joining its thread, before the engine's other members are destroyed.
FFmpegVideoPlayer::~FFmpegVideoPlayer() { session_.reset(); }

// Indexed by the State enum's value, so these names must stay in the enum's order.
std::string FFmpegVideoPlayer::stateName() const {
    static const char* names[] = {"idle",    "initialized", "preparing", "prepared",
                                  "started", "paused",      "completed", "error"};
    return names[static_cast<int>(state_)];
}

// The states in which a session is open and has a position and a duration.
bool FFmpegVideoPlayer::playable() const {
    return session_ && (state_ == State::Prepared || state_ == State::Started || state_ == State::Paused ||
                        state_ == State::Completed);
}

std::optional<ui::Image::Pixels> FFmpegVideoPlayer::currentFrame() const {
    // Returns nothing while the video is hidden, before the position reaches the first frame, when
    // the player is not playable (framesShown is then 0), or when there is no picture opener;
    // otherwise it opens the source again to decode the frame at the clock's position.
    if (!shown_ || framesShown() == 0 || !session_->pictureOpener) return std::nullopt;
    return videoFrameAt(session_->pictureOpener, session_->open, session_->clock.position(RunLoop::main().now()));
}

int FFmpegVideoPlayer::framesShown() const {
    if (!playable()) return 0;
    return session_->framesUntil(session_->clock.position(RunLoop::main().now()));
}

std::int64_t FFmpegVideoPlayer::samplesDecoded() const { return session_ ? session_->sink.samplesWritten() : 0; }

fs::path FFmpegVideoPlayer::cacheFile() const {
    // Returns an empty path when there is no session or no cache.
    return session_ && session_->cache ? session_->cache->file() : fs::path();
}

std::string FFmpegVideoPlayer::describeSurface() const {
    std::string text = ui::quoteText(source_) + " " + stateName();
    // The position and duration are milliseconds turned back into seconds, and they are shown only
    // while the player is playable.
    if (playable())
        text += " " + ui::formatNumber(static_cast<double>(getCurrentPosition()) / 1000) + "/" +
                ui::formatNumber(static_cast<double>(getDuration()) / 1000) +
                "s frames=" + std::to_string(framesShown());
    text += std::string(" fill=") + fillModeName(fillMode_);
    return text;
}

// ---- set-up and tear-down ---------------------------------------------------------

void FFmpegVideoPlayer::setupPlayerWithCarrierView(const std::shared_ptr<ui::View>& carrier,
                                                   std::weak_ptr<VideoPlayerDelegate> delegate) {
    // Without a carrier there is nowhere to show the surface, so the call does nothing and setUp_
    // stays as it was.
    if (!carrier) return;
    // A screen that never tore the engine down leaves it to the next one.
    if (setUp_) unSetupPlayer();
    setUp_ = true;
    carrier_ = carrier;
    delegate_ = std::move(delegate);
    surface_ = std::make_shared<VideoSurfaceView>(carrier->bounds());
    // The surface starts with the carrier's bounds and follows its size through the autoresizing
    // mask.
    surface_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
    surface_->setContentMode(contentModeFor(fillMode_));
    surface_->setHidden(!shown_);
    // The closures below hold the engine weakly, so the surface and the media output do not keep
    // it alive.
    std::weak_ptr<FFmpegVideoPlayer> weak = weak_from_this();
    surface_->state = [weak] {
        auto e = weak.lock();
        return e ? e->describeSurface() : std::string();
    };
    surface_->currentFrame = [weak]() -> std::optional<ui::Image::Pixels> {
        auto e = weak.lock();
        return e ? e->currentFrame() : std::nullopt;
    };
    carrier->addSubview(surface_);
    enter(State::Idle);
    // Holds left over from an earlier setup do not carry into this one.
    holds_.clear();
    MediaOutput::Player output;
    output.view = [weak] {
        auto e = weak.lock();
        return e ? std::static_pointer_cast<ui::View>(e->surface_) : nullptr;
    };
    output.playing = [weak] {
        auto e = weak.lock();
        return e && e->isPlaying();
    };
    output.away = [weak](bool away) {
        if (auto e = weak.lock()) e->setAway(away);
    };
    output.name = "video player";
    output.describe = [weak] {
        auto e = weak.lock();
        return e ? e->describeSurface() : std::string();
    };
    output_ = MediaOutput::current().add(std::move(output));
}

void FFmpegVideoPlayer::setAway(bool away) {
    if (away) {
        // hold is given whether playback is on, and playback pauses only when it returns true. On
        // return, Stay leaves playback alone, Play starts it, and GoOn restarts it only if it is
        // paused.
        if (holds_.hold(SightHolds::Away, isPlaying())) pausePlayback();
        return;
    }
    switch (holds_.release(SightHolds::Away)) {
        case SightHolds::Then::Stay: return;
        case SightHolds::Then::Play: startPlayback(); return;
        case SightHolds::Then::GoOn:
            if (state_ == State::Paused) startPlayback();
            return;
    }
}

// Tears down roughly in the reverse order of setup: first the output registration and the holds,
// then the session with its thread, then the surface, carrier and delegate.
void FFmpegVideoPlayer::unSetupPlayer() {
    if (!setUp_) return;
    output_.reset();
    holds_.clear();
    stopSession();
    enter(State::Idle);
    source_.clear();
    if (surface_) surface_->removeFromSuperview();
    surface_.reset();
    carrier_.reset();
    delegate_.reset();
    setUp_ = false;
}

void FFmpegVideoPlayer::stopSession() {
    // The timers are cancelled before the session goes, so neither tick nor mark runs without a
    // session.
    tick_.cancel();
    mark_.cancel();
    session_.reset();
}

// Returns to Idle so that setDataSource can be called again; the surface and the delegate stay.
void FFmpegVideoPlayer::reset() {
    if (!setUp_ || state_ == State::Idle) return;
    stopSession();
    enter(State::Idle);
    source_.clear();
}

// Accepted only in Idle; the headers are ignored.
void FFmpegVideoPlayer::setDataSource(const std::string& url, const Headers&) {
    if (!setUp_ || state_ != State::Idle) return;
    source_ = url;
    enter(State::Initialized);
    if (auto d = delegate()) d->managerPreferences(*this);
}

// ---- preparing ----------------------------------------------------------------------

void FFmpegVideoPlayer::prepareAsync() {
    if (!setUp_ || state_ != State::Initialized) return;
    if (auto d = delegate()) d->playerPreferences(*this);
    enter(State::Preparing);

    auto session = std::make_shared<Session>();
    // Each session gets a fresh id, which later and the bridge compare against to drop reports
    // from an earlier session.
    session->id = ++sessionId_;
    // A limit of 0 holds the clock at the start until the thread reports decoded data.
    session->clock.setLimit(RunLoop::main().now(), 0);
    session_ = session;

    MediaOpenOptions open;
    open.timeoutSeconds = mediaTimeoutSeconds();
    MediaDecodeThread::Opener opener;
    // A source without "://" is a name inside Documents; anything else goes through
    // resolveMediaAddress.
    const bool named = source_.find("://") == std::string::npos;
    auto address = named ? std::optional<MediaAddress>() : resolveMediaAddress(source_, defaultMediaRoots());
    session->network = address && address->kind == MediaAddress::Kind::Network;
    bool cacheOffered = false;
    if (named) {
        // A name is a file kept inside Documents, and nothing else.
        fs::path documents = Sandbox::current().documents();
        std::string relative = source_;
        while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
        open.roots = {documents};
        // An empty name, or one that resolveMediaFile does not accept within the Documents root,
        // fails the prepare.
        auto file = relative.empty() ? std::nullopt : resolveMediaFile((documents / relative).string(), open.roots);
        if (!file) {
            later([](VideoPlayerDelegate& d) { d.cacheNotAvailable(); });
            failedWith("\"" + source_ + "\" names no file inside Documents");
            return;
        }
        opener = session->pictureOpener = MediaDecodeThread::openerFor(file->string());
    } else if (session->network && preferences_.useCache && !preferences_.cacheDirectory.empty()) {
        std::string why;
        auto cache = SegmentCache::create(source_, preferences_.cacheDirectory, open.timeoutSeconds, &why);
        if (cache) {
            // A read waiting for the peer no longer holds the virtual clock (Session::busy).
            cache->setWaitObserver([link = MainThreadLink::current()] { link.wakeUp(); });
            session->cache = std::move(cache);
            cacheOffered = true;
            // The decoding thread reads through a CacheSource over the shared cache, while the
            // picture opener uses SegmentCache::heldBytes instead.
            opener = [cache = session->cache](const MediaOpenOptions& options, std::string* error) {
                return MediaInput::openSource(std::make_unique<CacheSource>(cache), options, error);
            };
            session->pictureOpener = [cache = session->cache](const MediaOpenOptions& options, std::string* error) {
                return MediaInput::openSource(SegmentCache::heldBytes(cache), options, error);
            };
        }
    }
    // Without a cache the thread opens the source by itself, and a network source then gets no
    // picture opener, so currentFrame draws nothing for it.
    if (!opener) {
        opener = MediaDecodeThread::openerFor(source_);
        if (!session->network) session->pictureOpener = opener;
    }
    session->open = open;
    if (cacheOffered)
        later([](VideoPlayerDelegate& d) { d.cacheStart(); });
    else
        later([](VideoPlayerDelegate& d) { d.cacheNotAvailable(); });

    MediaDecodeThread::Options options;
    options.readAheadSeconds = kReadAheadSeconds;
    options.decodeAudio = true;
    options.decodeVideo = true;
    options.reportInterval = 0.1;
    options.open = open;
    // The bridge is made before the thread, which is given a reference to it; the session owns
    // both.
    session->bridge = std::make_unique<Session::Bridge>(weak_from_this(), *session);
    session->thread = std::make_unique<MediaDecodeThread>(std::move(opener), options, *session->bridge);
    std::weak_ptr<Session> weakSession = session;
    // The run loop counts the session as busy work while the thread is working. The thread's
    // becameIdle and the cache's wait observer both wake the loop to ask again. The weak pointer
    // lets a stopped session drop out.
    session->work = RunLoop::main().addBackgroundWork(
        [weakSession] {
            auto s = weakSession.lock();
            return s && s->busy();
        },
        RunLoop::WorkSignal::Notified);
    std::weak_ptr<FFmpegVideoPlayer> weak = weak_from_this();
    // The tick starts during preparing so the thread receives the playhead before Prepared.
    tick_ = RunLoop::main().every(kTickSeconds, [weak] {
        if (auto e = weak.lock()) e->tick();
    });
}

void FFmpegVideoPlayer::opened(double durationSeconds, bool seekable) {
    // Ignored unless the player is preparing, so a late open report changes nothing.
    if (state_ != State::Preparing) return;
    auto& s = *session_;
    s.duration = durationSeconds;
    // Network media seeks through the cache only when the server takes ranges.
    s.seekable = s.cache ? s.cache->status().rangesSupported == true : seekable;
    enter(State::Prepared);
    if (auto d = delegate()) d->prepared();
}

void FFmpegVideoPlayer::failedWith(const std::string& why) {
    // Acts once per session: a second failure, or one after a reset to Idle, is ignored. The clock
    // stops at its position and the timers are cancelled, but the session stays until reset.
    if (state_ == State::Idle || state_ == State::Error) return;
    enter(State::Error);
    tick_.cancel();
    mark_.cancel();
    if (session_) session_->clock.setRate(RunLoop::main().now(), 0);
    ui::Error error{"VideoPlayerEngine", -1, why, source_};
    later([error](VideoPlayerDelegate& d) { d.failed(error); });
}

// Delivers a delegate call on a later run-loop turn. It is dropped unless the engine still exists,
// has a session, and sessionId_ is the same as when the call was queued, so a report queued before
// a reset or a new prepare never arrives.
void FFmpegVideoPlayer::later(std::function<void(VideoPlayerDelegate&)> report) {
    std::weak_ptr<FFmpegVideoPlayer> weak = weak_from_this();
    std::uint64_t id = sessionId_;
    RunLoop::main().post([weak, id, report = std::move(report)] {
        auto e = weak.lock();
        if (!e || e->sessionId_ != id || !e->session_) return;
        if (auto d = e->delegate()) report(*d);
    });
}

// ---- playing ------------------------------------------------------------------------

void FFmpegVideoPlayer::start() {
    // Does nothing unless the player is prepared, paused or completed.
    if (!playable() || state_ == State::Started) return;
    // Asked while the app is away: it starts once the app is back.
    if (holds_.held()) {
        holds_.playOnceFree();
        return;
    }
    startPlayback();
}

void FFmpegVideoPlayer::startPlayback() {
    if (!playable() || state_ == State::Started) return;
    auto& s = *session_;
    double now = RunLoop::main().now();
    // From Completed, playback first seeks to 0. For media that cannot seek, seekTo only tells the
    // delegate notSeekable, and playback stays paused.
    if (state_ == State::Completed) {
        // Playing again after the end starts over.
        enter(State::Paused);
        seekTo(0);
        if (!s.seekable) return;
    }
    enter(State::Started);
    // At rate 1 the clock moves with run-loop time from now, and the mark is set for when it
    // reaches the decoded end.
    s.clock.setRate(now, 1);
    scheduleMark();
}

void FFmpegVideoPlayer::pause() {
    holds_.forget();
    pausePlayback();
}

// Used by both pause and setAway. It freezes the clock at its position and cancels the mark, since
// the position cannot reach the limit while paused.
void FFmpegVideoPlayer::pausePlayback() {
    if (state_ != State::Started) return;
    session_->clock.setRate(RunLoop::main().now(), 0);
    enter(State::Paused);
    mark_.cancel();
}

bool FFmpegVideoPlayer::isPlaying() const { return state_ == State::Started; }

// Every state change goes through here so that MediaOutput hears of it.
void FFmpegVideoPlayer::enter(State state) {
    state_ = state;
    MediaOutput::changed();
}

std::int64_t FFmpegVideoPlayer::getDuration() const {
    // Milliseconds, rounded: 12.3456 s gives 12346.
    return playable() ? static_cast<std::int64_t>(std::llround(session_->duration * 1000)) : 0;
}

std::int64_t FFmpegVideoPlayer::getCurrentPosition() const {
    if (!playable()) return 0;
    // Truncated rather than rounded: 1.9999 s gives 1999.
    return static_cast<std::int64_t>(session_->clock.position(RunLoop::main().now()) * 1000);
}

void FFmpegVideoPlayer::seekTo(std::int64_t milliseconds) {
    if (!playable()) return;
    auto& s = *session_;
    if (!s.seekable) {
        later([](VideoPlayerDelegate& d) { d.notSeekable(); });
        return;
    }
    double now = RunLoop::main().now();
    // The target is clamped to 0 and, when the duration is known, to the duration: seekTo(-500)
    // goes to 0, and seekTo(99000) on a 60 s source goes to 60.
    double target = std::max(0.0, static_cast<double>(milliseconds) / 1000);
    if (s.duration > 0) target = std::min(target, s.duration);
    s.beforeSeek = s.clock.position(now);
    // The generation bump makes earlier reports stale. The clock jumps to the target and its limit
    // is set there, so the clock holds at the target until frames from it are reported.
    ++s.generation;
    s.clock.jump(now, target);
    s.clock.setLimit(now, target);
    s.buffered = target;
    s.endOfStream = false;
    // Seeking from Completed leaves the end, so start then plays from the target.
    if (state_ == State::Completed) enter(State::Paused);
    s.thread->seek(s.generation, target, 0);
    mark_.cancel();
    // Every seek starts buffering, but bufferingStart is sent only if the player is not already
    // buffering.
    if (!s.buffering) {
        s.buffering = true;
        s.lastPercent = -1;
        later([](VideoPlayerDelegate& d) { d.bufferingStart(); });
    }
}

void FFmpegVideoPlayer::bufferedTo(std::uint64_t generation, double until, bool endOfStream) {
    // Accepted while preparing too, so the limit and the buffering state are ready by Prepared;
    // only reports of the current generation count.
    if (!playable() && state_ != State::Preparing) return;
    auto& s = *session_;
    if (generation != s.generation) return;
    double now = RunLoop::main().now();
    s.buffered = until;
    s.endOfStream = endOfStream;
    s.clock.setLimit(now, until);
    // When the container gave no duration, the end-of-stream position becomes the duration.
    if (endOfStream && s.duration <= 0) s.duration = until;
    checkBuffering();
    scheduleMark();
}

void FFmpegVideoPlayer::seekLanded(std::uint64_t generation, double seconds) {
    if (!playable()) return;
    auto& s = *session_;
    if (generation != s.generation) return;
    if (seconds < 0) {
        // The input could not seek: playback stays where it was.
        double now = RunLoop::main().now();
        s.clock.jump(now, s.beforeSeek);
        // The limit is lifted instead of restored, and seeking is turned off for the rest of the
        // session.
        s.clock.setLimit(now, PlaybackClock::kNoLimit);
        s.seekable = false;
        s.buffering = false;
        if (auto d = delegate()) d->notSeekable();
        return;
    }
    if (auto d = delegate()) d->seekComplete();
    // checkBuffering may end the buffering that seekTo began if enough is already decoded.
    checkBuffering();
}

// The next moment playback reaches the end of what is decoded.
void FFmpegVideoPlayer::scheduleMark() {
    mark_.cancel();
    if (state_ != State::Started || !session_) return;
    double now = RunLoop::main().now();
    auto& clock = session_->clock;
    // timeReaching gives the run-loop time at which the position meets the limit; when that time
    // is not finite, no mark is set.
    double at = clock.timeReaching(now, clock.limit());
    if (!std::isfinite(at)) return;
    std::weak_ptr<FFmpegVideoPlayer> weak = weak_from_this();
    mark_ = RunLoop::main().after(at - now, [weak] {
        if (auto e = weak.lock()) e->mark();
    });
}

void FFmpegVideoPlayer::mark() {
    if (state_ != State::Started) return;
    auto& s = *session_;
    double now = RunLoop::main().now();
    double position = s.clock.position(now);
    // The limit may have moved since the mark was scheduled, so a position still short of it, with
    // 1e-9 slack for rounding, only reschedules.
    if (position + 1e-9 < s.clock.limit()) {
        scheduleMark();
        return;
    }
    // At the end of stream, reaching the limit completes playback. Otherwise the clock has caught
    // up with decoding: buffering starts, and the clock waits at the limit until more is decoded.
    if (s.endOfStream) {
        s.clock.setRate(now, 0);
        enter(State::Completed);
        if (auto d = delegate()) d->playbackComplete();
        return;
    }
    if (!s.buffering) {
        s.buffering = true;
        s.lastPercent = -1;
        if (auto d = delegate()) d->bufferingStart();
    }
}

// While buffering: how full the buffer is, and its end once enough is decoded.
void FFmpegVideoPlayer::checkBuffering() {
    auto& s = *session_;
    if (!s.buffering || !playable()) return;
    double position = s.clock.position(RunLoop::main().now());
    double ahead = std::max(0.0, s.buffered - position);
    // Percent is how much of kResumeSeconds is decoded ahead of the position, and the end of
    // stream counts as full. Example: were kResumeSeconds 2, 0.5 s ahead would give 25, and 2 s or
    // more would give 100, which ends buffering.
    int percent = s.endOfStream ? 100 : static_cast<int>(std::min(100.0, ahead / kResumeSeconds * 100));
    auto d = delegate();
    // bufferingUpdate is sent only when the percentage changes.
    if (percent != s.lastPercent) {
        s.lastPercent = percent;
        if (d) d->bufferingUpdate(percent);
    }
    if (percent >= 100) {
        s.buffering = false;
        if (d) d->bufferingEnd();
    }
}

void FFmpegVideoPlayer::reportCache() {
    auto& s = *session_;
    if (!s.cache) return;
    auto status = s.cache->status();
    auto d = delegate();
    if (!d) return;
    // Sent only when the ranges changed and both duration and size are known. Byte ranges become
    // millisecond positions as if the bytes were spread evenly over the duration, as a flat list
    // of begin then end for each range. Example: a 10,000,000-byte file of 100 s gives 0.01 ms per
    // byte, so bytes 0 to 5,000,000 become 0 to 50000.
    if (status.ranges != s.reportedRanges && s.duration > 0 && status.size > 0) {
        s.reportedRanges = status.ranges;
        std::vector<std::int64_t> positions;
        double msPerByte = s.duration * 1000 / static_cast<double>(status.size);
        for (const auto& [begin, end] : status.ranges) {
            positions.push_back(static_cast<std::int64_t>(static_cast<double>(begin) * msPerByte));
            positions.push_back(static_cast<std::int64_t>(static_cast<double>(end) * msPerByte));
        }
        d->cacheUpdate(positions);
    }
    // cacheComplete is sent once per session.
    if (status.complete && !s.cacheCompleteReported) {
        s.cacheCompleteReported = true;
        d->cacheComplete();
    }
}

void FFmpegVideoPlayer::tick() {
    if (!session_ || state_ == State::Error) return;
    auto& s = *session_;
    double position = s.clock.position(RunLoop::main().now());
    // The playhead goes to the thread even while preparing; the reports below wait until the
    // player is prepared.
    if (s.thread) s.thread->setPlayhead(position);
    if (state_ == State::Preparing) return;
    checkBuffering();
    reportCache();
    // Every fourth tick, that is once a second. The rate is the cache's bytes per second in KiB
    // (2,048,000 B/s gives 2000), or 0 without a cache, and cacheSpeed is sent only when there is
    // a cache.
    if (++s.ticks % kTicksPerRateReport == 0) {
        int rate = s.cache ? static_cast<int>(s.cache->status().bytesPerSecond / 1024) : 0;
        if (auto d = delegate()) {
            d->downloadRateUpdate(rate);
            if (s.cache) d->cacheSpeed(rate);
        }
    }
    // The picture stops while the sound goes on.
    if (state_ == State::Started && s.hasVideo && !s.buffering) {
        double last = s.lastFrameTime();
        // Lagging means a frame has been decoded, the last frame is more than kLagSeconds behind
        // the position, and decoding is more than kLagSeconds ahead of it. Example: a last frame
        // at 3.0 with position 3.6 and buffered 4.5 lags; with buffered 3.9 it does not.
        bool lagging = last >= 0 && last + kLagSeconds < position && s.buffered > position + kLagSeconds;
        if (lagging && !s.lagging)
            if (auto d = delegate()) d->videoTrackLagging();
        s.lagging = lagging;
    }
}

// ---- the picture --------------------------------------------------------------------

void FFmpegVideoPlayer::showVideo(bool shown) {
    // Stored even without a surface; the next setupPlayerWithCarrierView applies it.
    shown_ = shown;
    if (surface_) surface_->setHidden(!shown);
}

void FFmpegVideoPlayer::setFillMode(int mode) {
    // Out-of-range modes are ignored and the current mode stays.
    if (mode < kFillModeAspectFit || mode > kFillModeOriginal) return;
    fillMode_ = mode;
    if (surface_) surface_->setContentMode(contentModeFor(mode));
}

// ---- the shared player --------------------------------------------------------------

namespace {
// One slot per Environment, so each environment has its own shared player.
struct SharedVideoPlayer {
    std::shared_ptr<VideoPlayerEngine> player;
};
}  // namespace

VideoPlayerEngine& VideoPlayerEngine::sharedPlayer() {
    auto& slot = Environment::current().service<SharedVideoPlayer>();
    // Created on first use as an FFmpegVideoPlayer, unless setSharedPlayer has put another engine
    // there.
    if (!slot.player) slot.player = std::make_shared<FFmpegVideoPlayer>();
    return *slot.player;
}

void VideoPlayerEngine::setSharedPlayer(std::shared_ptr<VideoPlayerEngine> player) {
    // Replaces the environment's player; after a null, the next sharedPlayer call creates a new
    // FFmpegVideoPlayer.
    Environment::current().service<SharedVideoPlayer>().player = std::move(player);
}

}  // namespace platform::media
