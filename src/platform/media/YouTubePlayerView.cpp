/*
 * Plays a video only as states. Load, play and stop from the app and reportState from the host all
 * end in setState, which tells MediaOutput and the delegate only on a real change. SightHolds
 * decides when the video may play. hold pauses the video and keeps its state. release does one of
 * three things: it gives that state back, starts buffering a play asked meanwhile, or stays put.
 */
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
        // Unknown, and any value outside the enumerators, reaches the return after the switch.
        case YouTubePlayerState::Unknown: break;
    }
    return "unknown";
}

YouTubePlayerView::YouTubePlayerView(const ui::Rect& frame) : View(frame), holds_("youtube", [this] { return videoId_; }) {
    output_ = MediaOutput::current().add({
        .view = [this] { return weak_from_this().lock(); },
        // A video asked to play buffers until it plays: to the device's output it plays.
        .playing = [this] { return plays(); },
        .away = [this](bool away) { away ? hold(SightHolds::Away) : release(SightHolds::Away); },
        .name = "YouTube player",
        .describe = [this] { return describe(); },
    });
}

// Releases the media-output registration first, while the members its callbacks read still exist.
YouTubePlayerView::~YouTubePlayerView() { output_.reset(); }

void YouTubePlayerView::didMoveToWindow() {
    if (window())
        release(SightHolds::Covered);
    else
        hold(SightHolds::Covered);
}

void YouTubePlayerView::hold(SightHolds::Reason reason) {
    // The current state is saved and the video paused only when holds_.hold answers true.
    if (!holds_.hold(reason, plays())) return;
    heldState_ = state_;
    setState(YouTubePlayerState::Paused);
}

void YouTubePlayerView::release(SightHolds::Reason reason) {
    switch (holds_.release(reason)) {
        case SightHolds::Then::Stay: return;
        case SightHolds::Then::Play:
            // A play was asked while held: it buffers unless there is no video or it already
            // plays.
            if (videoId_.empty() || state_ == YouTubePlayerState::Playing) return;
            setState(YouTubePlayerState::Buffering);
            return;
        case SightHolds::Then::GoOn:
            // Only a video still paused where it was held goes on.
            if (state_ != YouTubePlayerState::Paused) return;
            setState(heldState_);
            return;
    }
}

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
    // A new load always starts cued, even over a playing video, and the delegate hears of
    // readiness after the state change.
    setState(YouTubePlayerState::Queued);
    if (auto d = delegate.lock()) d->playerViewDidBecomeReady(*this);
    return true;
}

void YouTubePlayerView::playVideo() {
    ++plays_;
    record("youtube", "play " + videoId_);
    // The ask is counted and recorded even when it is ignored.
    if (videoId_.empty() || state_ == YouTubePlayerState::Playing) return;
    if (holds_.held()) {
        // While held, the play waits for the release instead of buffering now.
        holds_.playOnceFree();
        return;
    }
    setState(YouTubePlayerState::Buffering);
}

void YouTubePlayerView::stopVideo() {
    record("youtube", "stop " + videoId_);
    holds_.forget();
    setState(YouTubePlayerState::Unstarted);
}

void YouTubePlayerView::reportState(YouTubePlayerState state) {
    if (videoId_.empty()) return;
    // What the video does of itself while held (it ends, the user pauses it
    // in its own controls) leaves nothing to go on with.
    if (holds_.held()) holds_.forget();
    setState(state);
}

void YouTubePlayerView::setState(YouTubePlayerState state) {
    if (state_ == state) return;
    state_ = state;
    MediaOutput::changed();
    if (auto d = delegate.lock()) d->didChangeToState(*this, state);
}

}  // namespace platform::media
