#pragma once
// The video-player engine on FFmpeg. A prepared source is decoded on a worker
// thread (MediaDecodeThread with video on: audio frames go to a null sink,
// video frames are counted as the picture the carrier shows); playback runs on
// the main run loop's clock and waits at the end of what is decoded, which is
// where buffering starts. Addresses reach FFmpeg only through the opening
// rule: network media through the segment cache (when the delegate asks for
// it) or the rule's protocol whitelist, files only inside the app's folders,
// and a text without "://" only as a file kept inside Documents. A hold
// while the app is away is recorded ("video pause (away) SOURCE": SightHolds).
//
// On the virtual clock the run loop waits for the decoding thread (and the
// cache, unless it waits for its peer) before it moves time on, so tests and
// the host see the same playback every run.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/media/MediaOutput.h"
#include "platform/media/VideoPlayerEngine.h"

namespace platform::media {

class FFmpegVideoPlayer : public VideoPlayerEngine, public std::enable_shared_from_this<FFmpegVideoPlayer> {
public:
    // Decoded media kept ahead of the position.
    static constexpr double kReadAheadSeconds = 10;
    // Buffered media ahead of the position that ends buffering.
    static constexpr double kResumeSeconds = 1;

    // What the delegate asked for.
    struct Preferences {
        int decodingSchemeHint = 0;
        bool autoSwitchDecodingScheme = true;
        int bufferSize = 0;
        int videoQuality = 0;
        bool useCache = false;
        std::filesystem::path cacheDirectory;
    };

    FFmpegVideoPlayer();
    ~FFmpegVideoPlayer() override;

    void setupPlayerWithCarrierView(const std::shared_ptr<ui::View>& carrier,
                                    std::weak_ptr<VideoPlayerDelegate> delegate) override;
    void unSetupPlayer() override;
    void reset() override;
    void setDataSource(const std::string& url, const Headers& headers = {}) override;
    void prepareAsync() override;
    void start() override;
    void pause() override;
    bool isPlaying() const override;
    std::int64_t getDuration() const override;
    std::int64_t getCurrentPosition() const override;
    void seekTo(std::int64_t milliseconds) override;
    void showVideo(bool shown) override;
    void setFillMode(int mode) override;
    void setDecodingSchemeHint(int scheme) override { preferences_.decodingSchemeHint = scheme; }
    void setAutoSwitchDecodingScheme(bool on) override { preferences_.autoSwitchDecodingScheme = on; }
    void setBufferSize(int bytes) override { preferences_.bufferSize = bytes; }
    void setVideoQuality(int quality) override { preferences_.videoQuality = quality; }
    void setUseCache(bool on) override { preferences_.useCache = on; }
    void setCacheDirectory(const std::filesystem::path& folder) override { preferences_.cacheDirectory = folder; }

    // What tests and the host read.
    const Preferences& preferences() const { return preferences_; }
    bool isSetUp() const { return setUp_; }
    // "idle", "initialized", "preparing", "prepared", "started", "paused", "completed" or "error".
    std::string stateName() const;
    int fillMode() const { return fillMode_; }
    // Video frames whose time playback has reached, and audio samples decoded.
    int framesShown() const;
    // The frame that shows now, decoded from the source again (see
    // VideoFrames.h); none before the first frame shows, while the video is
    // hidden, or for network media read without the cache.
    std::optional<ui::Image::Pixels> currentFrame() const;
    std::int64_t samplesDecoded() const;
    // The file the segment cache writes (empty when the source is not cached).
    std::filesystem::path cacheFile() const;

    struct Session;

private:
    enum class State { Idle, Initialized, Preparing, Prepared, Started, Paused, Completed, Error };
    std::shared_ptr<VideoPlayerDelegate> delegate() const { return delegate_.lock(); }
    bool playable() const;
    void stopSession();
    void opened(double durationSeconds, bool seekable);
    void failedWith(const std::string& why);
    void bufferedTo(std::uint64_t generation, double until, bool endOfStream);
    void seekLanded(std::uint64_t generation, double seconds);
    void tick();
    void scheduleMark();
    void mark();
    void checkBuffering();
    void reportCache();
    // Runs `report` on the next turn while this session still runs.
    void later(std::function<void(VideoPlayerDelegate&)> report);
    std::string describeSurface() const;
    // The app going away holds playback (MediaOutput); coming back lets it go on.
    void setAway(bool away);
    // Plays from where it is: a play asked, or going on after a hold.
    void startPlayback();
    void pausePlayback();
    // The state, told to the media output.
    void enter(State state);

    bool setUp_ = false;
    std::weak_ptr<ui::View> carrier_;
    std::shared_ptr<VideoSurfaceView> surface_;
    std::weak_ptr<VideoPlayerDelegate> delegate_;
    Preferences preferences_;
    State state_ = State::Idle;
    std::string source_;
    int fillMode_ = kFillModeAspectFit;
    bool shown_ = true;
    std::shared_ptr<Session> session_;
    std::uint64_t sessionId_ = 0;
    ScopedTimer tick_;
    ScopedTimer mark_;
    SightHolds holds_{"video", [this] { return source_; }};
    std::shared_ptr<void> output_;  // the surface's registration while set up
};

}  // namespace platform::media
