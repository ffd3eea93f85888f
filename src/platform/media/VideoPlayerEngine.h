#pragma once
// The video-player engine: one shared player object per running app that
// draws into a carrier view of the screen that set it up and reports to that
// screen, its delegate, on the main run loop. The screen gives it a data source
// (a network address, a file, or a name of a file in Documents), prepares it
// asynchronously, starts, pauses and seeks it, and reads its duration and
// position in milliseconds. The engine asks its delegate for its preferences
// (decoding, buffer size, quality, the segment cache) and reports preparation,
// errors, seeks, buffering, the download rate, the cache's progress and the end
// of playback.
//
// Requests arrive in any order; the engine takes each only in the states where
// it applies and ignores it otherwise (a start before anything was prepared, a
// second tear-down, a seek while nothing plays).
//
// The shared player is FFmpegVideoPlayer unless a test installs another.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Http.h"
#include "platform/ui/Error.h"
#include "platform/ui/FrameView.h"

namespace platform::media {

class VideoPlayerEngine;

// The reports, each delivered on the main run loop.
class VideoPlayerDelegate {
public:
    virtual ~VideoPlayerDelegate() = default;
    // Asked during setDataSource: decoding preferences.
    virtual void managerPreferences(VideoPlayerEngine&) {}
    // Asked during prepareAsync: buffer, quality and cache preferences.
    virtual void playerPreferences(VideoPlayerEngine&) {}
    virtual void prepared() {}
    virtual void playbackComplete() {}
    virtual void failed(const ui::Error&) {}
    virtual void seekComplete() {}
    virtual void notSeekable() {}
    virtual void bufferingStart() {}
    // How full the buffer is on its way to the end of buffering, 0 to 100.
    virtual void bufferingUpdate(double percent) {}
    virtual void bufferingEnd() {}
    virtual void downloadRateUpdate(int kilobytesPerSecond) {}
    virtual void videoTrackLagging() {}
    virtual void cacheNotAvailable() {}
    virtual void cacheStart() {}
    // Cached stretches as (start, end) pairs of milliseconds, in order.
    virtual void cacheUpdate(const std::vector<std::int64_t>& positions) {}
    virtual void cacheSpeed(int kilobytesPerSecond) {}
    virtual void cacheComplete() {}
};

// The picture the engine draws into the carrier: one dump line with what a
// viewer would see (the frames shown so far, the fill mode, hidden or not),
// and the frame that shows now when the screen is drawn.
class VideoSurfaceView : public ui::FrameView {
public:
    using ui::FrameView::FrameView;
    std::string kind() const override { return "VideoSurface"; }
};

class VideoPlayerEngine {
public:
    // Fill modes of the picture in the carrier.
    static constexpr int kFillModeAspectFit = 1;
    static constexpr int kFillModeAspectFill = 2;
    static constexpr int kFillModeStretch = 3;
    static constexpr int kFillModeOriginal = 4;

    virtual ~VideoPlayerEngine() = default;

    // The current environment's player (made on first use).
    static VideoPlayerEngine& sharedPlayer();
    // Replaces the current environment's player (tests install fakes).
    static void setSharedPlayer(std::shared_ptr<VideoPlayerEngine> player);

    // Draws into `carrier` and reports to `delegate` until tear-down.
    virtual void setupPlayerWithCarrierView(const std::shared_ptr<ui::View>& carrier,
                                            std::weak_ptr<VideoPlayerDelegate> delegate) = 0;
    // Stops, drops the source and lets go of carrier and delegate.
    virtual void unSetupPlayer() = 0;
    // Stops playback and drops the data source.
    virtual void reset() = 0;
    virtual void setDataSource(const std::string& url, const Headers& headers = {}) = 0;
    virtual void prepareAsync() = 0;
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual std::int64_t getDuration() const = 0;
    virtual std::int64_t getCurrentPosition() const = 0;
    virtual void seekTo(std::int64_t milliseconds) = 0;
    virtual void showVideo(bool shown) = 0;
    virtual void setFillMode(int mode) = 0;

    // Preferences (the delegate sets them when asked).
    virtual void setDecodingSchemeHint(int scheme) = 0;
    virtual void setAutoSwitchDecodingScheme(bool on) = 0;
    virtual void setBufferSize(int bytes) = 0;
    virtual void setVideoQuality(int quality) = 0;
    virtual void setUseCache(bool on) = 0;
    virtual void setCacheDirectory(const std::filesystem::path& folder) = 0;
};

}  // namespace platform::media
