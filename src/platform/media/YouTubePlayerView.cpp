#include "platform/media/YouTubePlayerView.h"

#include "platform/core/Recorder.h"

namespace platform::media {

const char* youTubePlayerStateName(YouTubePlayerState state) {
    switch (state) {
        case YouTubePlayerState::Unstarted: return "unstarted";
        case YouTubePlayerState::Ended: return "ended";
        case YouTubePlayerState::Playing: return "playing";
        case YouTubePlayerState::Paused: return "paused";
        case YouTubePlayerState::Buffering: return "buffering";
        case YouTubePlayerState::Queued: return "cued";
        case YouTubePlayerState::Unknown: break;
    }
    return "unknown";
}

YouTubePlayerView::YouTubePlayerView(ui::Rect frame)
    : View(frame),
      output_(MediaOutput::add(
          {.kind = OutputKind::PictureAndSound,
           .player = "YouTube player",
           .playing = [this] { return state_ == YouTubePlayerState::Playing || state_ == YouTubePlayerState::Buffering; },
           .view = [this] { return weak_from_this().lock(); },
           .describe = [this] { return describe(); }})) {}

std::string YouTubePlayerView::describe() const {
    std::string state = videoId_.empty() ? std::string("no video") : "video \"" + videoId_ + "\"";
    return describeWith(state + " " + youTubePlayerStateName(state_));
}

bool YouTubePlayerView::loadWithVideoId(const std::string& videoId, const YouTubePlayerVariables& playerVars) {
    if (videoId.empty()) return false;
    videoId_ = videoId;
    vars_ = playerVars;
    ++loads_;
    record("youtube", "load " + videoId);
    setState(YouTubePlayerState::Queued);
    if (auto d = delegate.lock()) d->playerViewDidBecomeReady(*this);
    return true;
}

void YouTubePlayerView::playVideo() {
    ++plays_;
    record("youtube", "play " + videoId_);
    if (videoId_.empty() || state_ == YouTubePlayerState::Playing) return;
    setState(YouTubePlayerState::Buffering);
}

void YouTubePlayerView::stopVideo() {
    record("youtube", "stop " + videoId_);
    setState(YouTubePlayerState::Unstarted);
}

void YouTubePlayerView::reportState(YouTubePlayerState state) {
    if (videoId_.empty()) return;
    setState(state);
}

void YouTubePlayerView::setState(YouTubePlayerState state) {
    if (state_ == state) return;
    state_ = state;
    if (auto d = delegate.lock()) d->didChangeToState(*this, state);
}

}  // namespace platform::media
