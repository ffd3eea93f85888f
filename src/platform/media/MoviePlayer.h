#pragma once
// The movie player stand-in: a clip "plays" against the run loop's clock, from
// its position to its end, and then reports that playback finished; the user
// may stop it earlier with Done. Nothing is decoded while it plays. A clip's
// length is the one MovieClips was given for its address, else, for a file,
// the length its media states, else MovieClips' default (10 seconds); a file
// address whose file is missing, or an address of another scheme than file,
// http and https, ends at once with a playback error. The view shows the
// clip's position as it plays and, when the screen is drawn, the frame of a
// file's video at that position. The player's notices go through the
// notification centre, with the player as object.
//
// MoviePlayerController is the player with its view (embedded in a screen);
// MoviePlayerViewController is the full-screen screen around one, which
// closes itself when its clip finishes; its clip pauses while a screen covers
// it, so the clip ends only where the user sees it.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MediaOutput.h"
#include "platform/net/Url.h"
#include "platform/ui/FrameView.h"
#include "platform/ui/ViewController.h"

namespace platform::media {

// Notices and their user-info key.
inline constexpr const char* kPlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* kPlaybackStateDidChangeNotification = "MoviePlayerPlaybackStateDidChangeNotification";
inline constexpr const char* kLoadStateDidChangeNotification = "MoviePlayerLoadStateDidChangeNotification";
inline constexpr const char* kPlaybackDidFinishReasonKey = "MoviePlayerPlaybackDidFinishReasonUserInfoKey";

enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MoviePlaybackState { Stopped, Playing, Paused, Interrupted };
enum class MovieSourceType { Unknown, File, Streaming };
enum class MovieControlStyle { None, Embedded, Fullscreen, Default };
enum class MovieScalingMode { None, AspectFit, AspectFill, Fill };

// The lengths of the clips the device can play (one per environment).
class MovieClips {
public:
    static MovieClips& current();
    double defaultDuration = 10;
    void setDuration(const std::string& url, double seconds) { durations_[url] = seconds; }
    bool hasDuration(const std::string& url) const { return durations_.count(url) > 0; }
    double durationFor(const std::string& url) const;

private:
    std::map<std::string, double> durations_;
};

// What the player shows: its dump line is "url playing 2/10s" (the position
// as it stands when the line is written).
class MoviePlayerView : public ui::FrameView {
public:
    using ui::FrameView::FrameView;
    std::string kind() const override { return "MoviePlayer"; }
};

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    explicit MoviePlayerController(std::optional<Url> contentURL = std::nullopt);
    ~MoviePlayerController();

    const std::optional<Url>& contentURL() const { return url_; }
    void setContentURL(std::optional<Url> url);
    MovieSourceType movieSourceType = MovieSourceType::Unknown;
    MovieControlStyle controlStyle = MovieControlStyle::Default;
    MovieScalingMode scalingMode = MovieScalingMode::AspectFit;
    bool shouldAutoplay = true;
    bool fullscreen = false;
    const std::shared_ptr<MoviePlayerView>& view() const { return view_; }

    // Readies the clip; with shouldAutoplay it starts playing.
    void prepareToPlay();
    void play();
    void pause();
    void stop();
    // The user's Done: playback ends with UserExited.
    void done();
    // The playing clip reaches its end now (for the host and tests, instead of
    // waiting out its length): playback ends with PlaybackEnded.
    void endPlayback();
    // The screen the player is shown in is covered (a screen came over it):
    // a playing clip pauses where it is, and one asked to play meanwhile waits,
    // so nothing plays, and no clip ends, where the user cannot see it. Once
    // the screen is uncovered, what was playing or asked to play goes on from
    // there; a clip paused otherwise stays paused. The same holds while the
    // app is away (MediaOutput), and a clip goes on once neither holds it.
    void pauseWhileCovered();
    void goOnUncovered();
    bool isCovered() const { return holds_.heldFor(SightHolds::Covered); }

    MoviePlaybackState playbackState() const { return state_; }
    bool isPreparedToPlay() const { return prepared_; }
    double duration() const { return duration_; }
    // Seconds played so far, on the run loop's clock.
    double currentPlaybackTime() const;

private:
    // Plays from the position (a play is recorded as it is asked: a clip going
    // on after a cover is not recorded as played again).
    void startPlaying();
    std::string address() const;
    void finish(MovieFinishReason reason);
    void hold(SightHolds::Reason reason);
    void release(SightHolds::Reason reason);
    void setState(MoviePlaybackState state);
    // The line the view shows, and the frame at the position (files only).
    std::string stateText() const;
    std::optional<ui::Image::Pixels> frame() const;
    std::optional<Url> url_;
    std::shared_ptr<MoviePlayerView> view_;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    bool prepared_ = false;
    bool failed_ = false;
    // Why the clip may not play now (covered, the app away), and what it
    // does once nothing holds it.
    SightHolds holds_;
    std::shared_ptr<void> output_;
    double duration_ = 0;
    double position_ = 0;   // where a pause left it
    double startedAt_ = 0;  // run-loop time playing resumed
    ScopedTimer endTimer_;
};

class MoviePlayerViewController : public ui::ViewController {
public:
    explicit MoviePlayerViewController(std::optional<Url> contentURL);
    std::string className() const override { return "MoviePlayerViewController"; }
    void loadView() override;
    // The clip starts as the screen first appears; a screen that comes over
    // it pauses it until it is uncovered again.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    const std::shared_ptr<MoviePlayerController>& moviePlayer() const { return player_; }
    // The screen the user sees, when it is a movie player.
    static std::shared_ptr<MoviePlayerViewController> visiblePlayer();

private:
    std::shared_ptr<MoviePlayerController> player_;
    ObserverToken finishObserver_;
    bool appeared_ = false;
};

}  // namespace platform::media
