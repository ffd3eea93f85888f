/*
 * Plays a clip against the run loop's clock, with no decoding while it runs. prepareToPlay settles
 * the clip's length. startPlaying records the start time and arms a timer for the rest of the
 * clip. pause, hold and stop freeze the position and cancel that timer. finish sets the final
 * position and posts the finish notice. SightHolds decides whether a play asked while covered or
 * away starts at once or waits for release. MoviePlayerViewController owns one player: it prepares
 * it when the screen first appears, pauses it while covered, and dismisses itself when that
 * player's finish notice arrives.
 */
#include "platform/media/MoviePlayer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/media/MediaDecodeThread.h"
#include "platform/media/MovieFiles.h"
#include "platform/media/VideoFrames.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"

namespace platform::media {

using ui::formatNumber;

namespace {

// AspectFit and any value without its own case get ScaleAspectFit.
ui::ContentMode contentModeFor(MovieScalingMode mode) {
    switch (mode) {
        case MovieScalingMode::None: return ui::ContentMode::Center;
        case MovieScalingMode::AspectFill: return ui::ContentMode::ScaleAspectFill;
        case MovieScalingMode::Fill: return ui::ContentMode::ScaleToFill;
        default: return ui::ContentMode::ScaleAspectFit;
    }
}

}  // namespace

// ---- MovieClips -------------------------------------------------------------------

MovieClips& MovieClips::current() { return Environment::current().service<MovieClips>(); }

// Lookups use the exact absolute address string, so an address registered in another spelling
// falls back to defaultDuration.
double MovieClips::durationFor(const std::string& url) const {
    auto it = durations_.find(url);
    return it == durations_.end() ? defaultDuration : it->second;
}

// ---- MoviePlayerController --------------------------------------------------------

MoviePlayerController::MoviePlayerController(std::optional<Url> contentURL)
    : url_(std::move(contentURL)),
      view_(std::make_shared<MoviePlayerView>(ui::Rect(0, 0, 320, 240))),
      holds_("movie", [this] { return address(); }) {
    // The view asks the player while it lives (the destructor takes these back).
    view_->state = [this] { return stateText(); };
    // These callbacks capture a raw this, which is why the destructor clears them.
    view_->currentFrame = [this] { return frame(); };
    // The player lives as long as its registration (the destructor drops it).
    output_ = MediaOutput::current().add({
        .view = [this] { return std::static_pointer_cast<ui::View>(view_); },
        .playing = [this] { return state_ == MoviePlaybackState::Playing; },
        .away = [this](bool away) { away ? hold(SightHolds::Away) : release(SightHolds::Away); },
        .name = "movie player",
        .describe = [this] { return stateText(); },
    });
}

MoviePlayerController::~MoviePlayerController() {
    output_.reset();
    // A view kept after its player has gone shows nothing more.
    view_->state = nullptr;
    view_->currentFrame = nullptr;
}

// stop() cancels the timer and forgets holds first. Clearing prepared_ and failed_ lets the next
// prepareToPlay check the new address, because a failure otherwise blocks every later attempt.
void MoviePlayerController::setContentURL(std::optional<Url> url) {
    stop();
    url_ = std::move(url);
    prepared_ = false;
    failed_ = false;
    position_ = 0;
}

std::string MoviePlayerController::stateText() const {
    std::string text = url_ ? url_->absoluteString() : "(no clip)";
    switch (state_) {
        case MoviePlaybackState::Playing: text += " playing"; break;
        case MoviePlaybackState::Paused: text += " paused"; break;
        default: text += " stopped"; break;
    }
    if (prepared_) text += " " + formatNumber(currentPlaybackTime()) + "/" + formatNumber(duration_) + "s";
    return ui::quoteText(text);
}

std::optional<ui::Image::Pixels> MoviePlayerController::frame() const {
    // The scheme is compared in lower case. Each call decodes afresh at the current playback time,
    // bounded by the media timeout.
    if (!prepared_ || !url_ || asciiLower(url_->scheme()) != "file") return std::nullopt;
    MediaOpenOptions options;
    options.timeoutSeconds = mediaTimeoutSeconds();
    return videoFrameAt(MediaDecodeThread::openerFor(url_->path()), options, currentPlaybackTime());
}

// While playing, the position is computed rather than stored. With position_ 3, startedAt_ 100 and
// now 104.5, it is 7.5. At now 120 with duration 10, it is capped at 10.
double MoviePlayerController::currentPlaybackTime() const {
    if (state_ != MoviePlaybackState::Playing) return position_;
    return std::min(duration_, position_ + RunLoop::main().now() - startedAt_);
}

std::string MoviePlayerController::address() const { return url_ ? url_->absoluteString() : std::string(); }

void MoviePlayerController::setState(MoviePlaybackState state) {
    // Repeating the current state posts nothing; finish sets state_ directly and posts only the
    // finish notice.
    if (state_ == state) return;
    state_ = state;
    MediaOutput::changed();
    NotificationCenter::defaultCenter().post(kPlaybackStateDidChangeNotification, this);
}

void MoviePlayerController::prepareToPlay() {
    if (prepared_ || failed_) return;
    // Keeps the player alive while load-notice observers or play() run. shared_from_this requires
    // the player to be owned by a shared_ptr.
    auto keep = shared_from_this();
    // Web addresses count as playable without a check. A file address needs a regular file. No
    // address, or another scheme, fails, and failed_ stays set until setContentURL.
    bool playable = url_ && url_->isWebUrl();
    if (url_ && url_->isFileUrl()) {
        std::error_code ec;
        playable = std::filesystem::is_regular_file(url_->path(), ec);
    }
    if (!playable) {
        failed_ = true;
        // The error arrives as the platform reports it: on a later turn.
        std::weak_ptr<MoviePlayerController> weak = weak_from_this();
        // The weak pointer lets a player destroyed before that turn skip the error.
        RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->finish(MovieFinishReason::PlaybackError);
        });
        return;
    }
    prepared_ = true;
    const MovieClips& clips = MovieClips::current();
    const std::string address = url_->absoluteString();
    std::optional<double> stated;
    // A file is probed only when MovieClips has no length for its address. When the probe yields
    // nothing, the registered or default length is used.
    if (url_->isFileUrl() && !clips.hasDuration(address)) stated = probeDurationSeconds(url_->path());
    duration_ = stated.value_or(clips.durationFor(address));
    view_->setContentMode(contentModeFor(scalingMode));
    NotificationCenter::defaultCenter().post(kLoadStateDidChangeNotification, this);
    if (shouldAutoplay) play();
}

void MoviePlayerController::play() {
    if (!prepared_) {
        // Autoplay is switched off during this prepare so prepareToPlay does not call play() back;
        // it is restored afterwards.
        bool autoplay = shouldAutoplay;
        shouldAutoplay = false;
        prepareToPlay();
        shouldAutoplay = autoplay;
        if (!prepared_) return;
    }
    if (state_ == MoviePlaybackState::Playing) return;
    // Recorded before the hold check, so a play that waits behind a cover is recorded when asked,
    // not when it starts.
    record("movie", "play " + address());
    if (holds_.held()) {
        holds_.playOnceFree();
        return;
    }
    startPlaying();
}

void MoviePlayerController::startPlaying() {
    // A clip at or past its end starts over. A clip paused at 4 of 10 seconds arms the end timer
    // for 6 seconds.
    if (position_ >= duration_) position_ = 0;
    startedAt_ = RunLoop::main().now();
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    endTimer_ = RunLoop::main().after(duration_ - position_, [weak] {
        if (auto self = weak.lock()) self->finish(MovieFinishReason::PlaybackEnded);
    });
    setState(MoviePlaybackState::Playing);
}

void MoviePlayerController::pause() {
    // A user's pause drops any pending go-on, so uncovering will not restart this clip.
    holds_.forget();
    if (state_ != MoviePlaybackState::Playing) return;
    position_ = currentPlaybackTime();
    endTimer_.cancel();
    setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::pauseWhileCovered() { hold(SightHolds::Covered); }

void MoviePlayerController::goOnUncovered() { release(SightHolds::Covered); }

void MoviePlayerController::hold(SightHolds::Reason reason) {
    // Only when holds_.hold returns true is the clip frozen; it is told whether the clip was
    // playing.
    if (!holds_.hold(reason, state_ == MoviePlaybackState::Playing)) return;
    // Paused where it is; pause() forgets what goes on, so it is noted again.
    position_ = currentPlaybackTime();
    endTimer_.cancel();
    setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::release(SightHolds::Reason reason) {
    // A clip that only paused while unseen goes on as if it never stopped;
    // a play asked meanwhile (recorded as it was asked) comes now.
    switch (holds_.release(reason)) {
        case SightHolds::Then::Stay: return;
        case SightHolds::Then::Play:
        case SightHolds::Then::GoOn:
            // Play and GoOn both resume from position_; nothing happens for an unprepared or
            // already playing clip.
            if (!prepared_ || state_ == MoviePlaybackState::Playing) return;
            startPlaying();
            return;
    }
}

void MoviePlayerController::stop() {
    // Stopping from Paused also rewinds to 0; from Stopped, holds are still forgotten.
    holds_.forget();
    if (state_ == MoviePlaybackState::Stopped) return;
    endTimer_.cancel();
    position_ = 0;
    setState(MoviePlaybackState::Stopped);
}

void MoviePlayerController::done() {
    // Done before any prepare attempt is ignored; a failed clip can still finish as UserExited.
    if (!prepared_ && !failed_) return;
    finish(MovieFinishReason::UserExited);
}

void MoviePlayerController::endPlayback() {
    // A paused or stopped clip is left as it is.
    if (state_ != MoviePlaybackState::Playing) return;
    finish(MovieFinishReason::PlaybackEnded);
}

void MoviePlayerController::finish(MovieFinishReason reason) {
    // Finish observers may release the last owner, for example the view controller closing itself,
    // so the player is kept alive until this method returns.
    auto keep = shared_from_this();
    endTimer_.cancel();
    holds_.forget();
    // Only an ended clip sits at its full length. An error or user exit keeps the time reached,
    // which is position_ when the clip is not playing.
    position_ = reason == MovieFinishReason::PlaybackEnded ? duration_ : currentPlaybackTime();
    // Indexed by the enum's values 0, 1 and 2, so this order must follow MovieFinishReason.
    static const char* names[] = {"ended", "error", "user exited"};
    record("movie", std::string("finished (") + names[static_cast<int>(reason)] + ") " + address());
    state_ = MoviePlaybackState::Stopped;
    MediaOutput::changed();
    NotificationCenter::defaultCenter().post(kPlaybackDidFinishNotification, this,
                                             {{kPlaybackDidFinishReasonKey, static_cast<int>(reason)}});
}

// ---- MoviePlayerViewController ----------------------------------------------------

MoviePlayerViewController::MoviePlayerViewController(std::optional<Url> contentURL)
    : player_(std::make_shared<MoviePlayerController>(std::move(contentURL))) {
    player_->controlStyle = MovieControlStyle::Fullscreen;
    player_->fullscreen = true;
    // Only compared against the notice's object, never dereferenced.
    MoviePlayerController* watched = player_.get();
    finishObserver_ = NotificationCenter::defaultCenter().addObserver(
        kPlaybackDidFinishNotification, [this, watched](const Notification& n) {
            // The pointer form of any_cast yields null when the object is not a
            // MoviePlayerController*, so such notices are ignored.
            auto* sender = std::any_cast<MoviePlayerController*>(&n.object);
            if (!sender || *sender != watched) return;
            // The full-screen player closes itself when its clip ends or the
            // user is done; a screen that came over it goes first.
            if (presentingViewController() && !isBeingDismissed()) dismissWhenInFront(true);
        });
}

void MoviePlayerViewController::loadView() {
    ui::ViewController::loadView();
    auto v = view();
    v->setBackgroundColor(ui::Color::black());
    player_->view()->setFrame(v->bounds());
    player_->view()->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
    v->addSubview(player_->view());
    auto doneButton = ui::Button::withType(ui::ButtonType::System);
    doneButton->setFrame(ui::Rect(8, 20, 60, 44));
    doneButton->setTitle("Done");
    // Weak, so the button does not keep the player alive.
    std::weak_ptr<MoviePlayerController> weak = player_;
    doneButton->addTarget("done", [weak] {
        if (auto p = weak.lock()) p->done();
    });
    v->addSubview(doneButton);
}

void MoviePlayerViewController::viewDidAppear(bool) {
    // In sight: what covered it no longer holds the clip, also a screen that
    // came over it in the turn it came, before it first appeared.
    player_->goOnUncovered();
    // goOnUncovered runs first, so a cover from before the first appearance is released. exchange
    // makes the prepare happen only on the first appearance.
    if (!std::exchange(appeared_, true)) player_->prepareToPlay();
}

void MoviePlayerViewController::viewWillDisappear(bool) {
    // Its own close ends the clip (Done, or the end); anything else covers it.
    if (!isBeingDismissed()) player_->pauseWhileCovered();
}

std::shared_ptr<MoviePlayerViewController> MoviePlayerViewController::visiblePlayer() {
    return ui::frontScreenOf<MoviePlayerViewController>();
}

}  // namespace platform::media
