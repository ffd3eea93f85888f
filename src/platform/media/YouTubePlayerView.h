#pragma once
// The embedded YouTube player: a view that loads one video by id with the
// player variables, plays and stops it and tells its state. Nothing is
// fetched or shown; the player records what it was asked ("youtube" events),
// and the host or a test reports what the video does (playing, paused, ended)
// with reportState. Asked to play, a loaded video buffers until then.
//
// Like every player of the platform, it plays only in the user's sight: while
// its view is out of the window (a screen came over it) or the app is away
// (MediaOutput), a playing or buffering video pauses, a play asked meanwhile
// waits, and once nothing holds it the video goes on as it was (its state
// shows it). A pause, a play held back and a going on are recorded beside the
// app's asks ("youtube pause (covered) ID", "youtube go on ID": SightHolds).

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/media/MediaOutput.h"
#include "platform/ui/View.h"

namespace platform::media {

enum class YouTubePlayerState { Unstarted, Ended, Playing, Paused, Buffering, Queued, Unknown };

// The text of a state for dumps and the host ("playing", "ended"...).
const char* youTubePlayerStateName(YouTubePlayerState state);

class YouTubePlayerView;

// The player's callbacks; a screen may listen and handle none.
class YouTubePlayerViewDelegate {
public:
    virtual ~YouTubePlayerViewDelegate() = default;
    virtual void playerViewDidBecomeReady(YouTubePlayerView&) {}
    virtual void didChangeToState(YouTubePlayerView&, YouTubePlayerState) {}
};

// A player variable: a number or a text.
using YouTubePlayerVariable = std::variant<int, std::string>;
using YouTubePlayerVariables = std::map<std::string, YouTubePlayerVariable>;

class YouTubePlayerView : public ui::View {
public:
    explicit YouTubePlayerView(const ui::Rect& frame);
    ~YouTubePlayerView() override;
    std::string kind() const override { return "YouTubePlayer"; }
    std::string describe() const override;
    // Leaving the window (a screen came over it) holds the video; coming back lets it go on.
    void didMoveToWindow() override;

    std::weak_ptr<YouTubePlayerViewDelegate> delegate;

    // Loads the video (cued, not playing); false for an empty id.
    bool loadWithVideoId(const std::string& videoId, const YouTubePlayerVariables& playerVars);
    void playVideo();
    void stopVideo();
    YouTubePlayerState playerState() const { return state_; }

    // What was loaded last, and how often the player was asked to load and play.
    const std::string& videoId() const { return videoId_; }
    const YouTubePlayerVariables& playerVariables() const { return vars_; }
    int loadCount() const { return loads_; }
    int playCount() const { return plays_; }

    // The video reports a state (the host's `youtube playing|paused|ended`).
    void reportState(YouTubePlayerState state);

private:
    void setState(YouTubePlayerState state);
    bool plays() const { return state_ == YouTubePlayerState::Playing || state_ == YouTubePlayerState::Buffering; }
    void hold(SightHolds::Reason reason);
    void release(SightHolds::Reason reason);
    std::string videoId_;
    YouTubePlayerVariables vars_;
    YouTubePlayerState state_ = YouTubePlayerState::Unstarted;
    int loads_ = 0;
    int plays_ = 0;
    // Why the video may not play now, what it was doing when held, and its
    // registration with the platform's media output.
    SightHolds holds_;
    YouTubePlayerState heldState_ = YouTubePlayerState::Unstarted;
    std::shared_ptr<void> output_;
};

}  // namespace platform::media
