#pragma once
// The embedded YouTube player: a view that loads one video by id with the
// player variables, plays and stops it and tells its state. Nothing is
// fetched or shown; the player records what it was asked ("youtube" events),
// and the host or a test reports what the video does (playing, paused, ended)
// with reportState. Asked to play, a loaded video buffers until then.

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
    explicit YouTubePlayerView(ui::Rect frame = {});
    std::string kind() const override { return "YouTubePlayer"; }
    std::string describe() const override;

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
    std::string videoId_;
    YouTubePlayerVariables vars_;
    YouTubePlayerState state_ = YouTubePlayerState::Unstarted;
    int loads_ = 0;
    int plays_ = 0;
    // A video asked to play buffers until it plays: to the device's output it plays.
    MediaOutput::Registration output_;
};

}  // namespace platform::media
