/*
 * Plays an AudioPlayerItem at a rate on the main run loop and fires boundary time observers when
 * playback crosses their times. Each state change funnels into update. update advances the item,
 * runs the blocks whose times fall between the last and the new position, and pauses at the end or
 * on failure. schedule then sets one timer for the next tick, the nearest future boundary or the
 * loaded edge. TimeObserverToken removes its boundary when reset, and key-path observers hear of
 * changes to the current item, rate and status.
 */
#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/services/AudioSession.h"

namespace platform {

namespace {

// While playing, the player looks at its item at least this often: it moves the
// decoder's read-ahead and delivers timed metadata.
constexpr double kTickSeconds = 0.25;
// Times closer than this count as reached, so a call scheduled for the moment a
// boundary is reached finds it crossed despite rounding.
constexpr double kEpsilon = 1e-6;

}  // namespace

// The source's id becomes 0, so only one token can remove a given boundary.
TimeObserverToken::TimeObserverToken(TimeObserverToken&& o) noexcept
    : player_(std::move(o.player_)), id_(std::exchange(o.id_, 0)) {}

TimeObserverToken& TimeObserverToken::operator=(TimeObserverToken&& o) noexcept {
    if (this != &o) {
        // A token that is moved over drops its own boundary first.
        reset();
        player_ = std::move(o.player_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void TimeObserverToken::reset() {
    if (id_ == 0) return;
    // If the player is gone, there is nothing to remove.
    if (auto player = player_.lock()) player->removeBoundary(id_);
    id_ = 0;
    player_.reset();
}

bool TimeObserverToken::active() const { return id_ != 0 && !player_.expired(); }

std::shared_ptr<AudioPlayer> AudioPlayer::playerWithPlayerItem(std::shared_ptr<AudioPlayerItem> item) {
    auto player = std::make_shared<AudioPlayer>();
    player->replaceCurrentItemWithPlayerItem(std::move(item));
    return player;
}

std::shared_ptr<AudioPlayer> AudioPlayer::playerWithURL(const Url& url) {
    return playerWithPlayerItem(AudioPlayerItem::itemWithURL(url));
}

// The output's first function reports sound while the rate is above 0; the second names the item's
// URL.
AudioPlayer::AudioPlayer()
    : loop_(RunLoop::main()),
      output_(media::MediaOutput::addSound(
          "audio player", [this] { return rate_ > 0; },
          [this] { return item_ ? item_->url().absoluteString() : std::string("(no item)"); })) {
    // The system stops every player when another app takes the audio.
    interruption_ = NotificationCenter::defaultCenter().addObserver(
        kAudioSessionInterruptionNotification, [this](const Notification& n) {
            // Only an interruption that began pauses the player; other types, or a missing type
            // key (read as -1), are ignored.
            if (n.userInfo.is_object() &&
                n.userInfo.value(kAudioSessionInterruptionTypeKey, -1) == kAudioSessionInterruptionBegan)
                pause();
        });
}

AudioPlayer::~AudioPlayer() {
    // Detached so the item stops calling back into a destroyed player.
    if (item_) item_->detach();
}

void AudioPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AudioPlayerItem> item) {
    if (item == item_) return;
    if (item_) item_->detach();
    item_ = std::move(item);
    lastPosition_ = 0;
    if (item_) {
        item_->setVolume(volume_);
        item_->attach([this] { update(); });
        item_->setRate(rate_);
        // Starts from the item's current position, so boundaries before it do not fire at once.
        lastPosition_ = item_->position();
    }
    observers_.post(kKeyPathCurrentItem);
    update();
}

void AudioPlayer::holdAudioUse() {
    // Holds the audio session's playback use exactly while the rate is above 0.
    if (rate_ <= 0)
        audioUse_.reset();
    else if (!audioUse_)
        audioUse_ = AudioSession::sharedInstance().beginUse(AudioUse::Playback);
}

PlayerStatus AudioPlayer::status() const { return item_ ? item_->status() : PlayerStatus::Unknown; }

void AudioPlayer::setRate(float rate) {
    // Negative, NaN and infinite rates become 0; for example, -1 gives 0.
    rate = std::isfinite(rate) ? std::max(0.0f, rate) : 0.0f;
    // An item that failed cannot play: the rate stays 0, as at its end.
    if (item_ && item_->status() == PlayerStatus::Failed) rate = 0;
    // An unchanged rate posts nothing.
    if (rate == rate_) return;
    rate_ = rate;
    holdAudioUse();
    if (item_) item_->setRate(rate_);
    media::MediaOutput::changed();
    observers_.post(kKeyPathRate);
    update();
}

void AudioPlayer::setVolume(float volume) {
    // For example, 1.5 gives 1 and NaN gives 0.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (item_) item_->setVolume(volume_);
}

MediaTime AudioPlayer::currentTime() const { return item_ ? item_->currentTime() : MediaTime::zero(); }

void AudioPlayer::seekToTime(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter,
                             std::function<void(bool)> completion) {
    if (!item_ || !time.isNumeric()) {
        // The completion is posted to the loop with false, not called inside seekToTime.
        if (completion) loop_.post([completion] { completion(false); });
        return;
    }
    // Only the tolerance before is passed on; a negative or non-numeric one becomes 0.
    double before = toleranceBefore.isNumeric() ? std::max(0.0, toleranceBefore.toSeconds()) : 0;
    item_->seek(time.toSeconds(), before, std::move(completion));
    // A seek is a jump: boundaries between the old and the new position do not fire.
    lastPosition_ = item_->position();
    update();
}

void AudioPlayer::seekToTime(MediaTime time, std::function<void(bool)> completion) {
    seekToTime(time, MediaTime::positiveInfinity(), MediaTime::positiveInfinity(), std::move(completion));
}

ObserverToken AudioPlayer::addObserver(const std::string& keyPath, NotificationCenter::Handler handler) {
    return observers_.addObserver(keyPath, std::move(handler));
}

TimeObserverToken AudioPlayer::addBoundaryTimeObserverForTimes(std::vector<MediaTime> times,
                                                               std::function<void()> block) {
    // The block is held through a shared pointer, so a copy can keep it alive while it runs, even
    // if it removes its own boundary.
    Boundary boundary{nextBoundaryId_++, {}, std::make_shared<std::function<void()>>(std::move(block))};
    for (const auto& t : times)
        if (t.isNumeric()) boundary.seconds.push_back(t.toSeconds());
    TimeObserverToken token;
    // A weak pointer, so a token that outlives the player does nothing on reset; weak_from_this
    // needs the player held by a shared_ptr.
    token.player_ = weak_from_this();
    token.id_ = boundary.id;
    boundaries_.push_back(std::move(boundary));
    // Reschedules so the new times can shorten the pending timer.
    schedule();
    return token;
}

void AudioPlayer::removeBoundary(std::uint64_t id) {
    boundaries_.erase(
        std::remove_if(boundaries_.begin(), boundaries_.end(), [id](const Boundary& b) { return b.id == id; }),
        boundaries_.end());
}

void AudioPlayer::updateStatus() {
    PlayerStatus now = status();
    // Status is posted only when it changes.
    if (now == lastStatus_) return;
    lastStatus_ = now;
    observers_.post(kKeyPathStatus);
}

void AudioPlayer::update() {
    // Observers called from here may change the player again; that change is
    // taken up by another round rather than by a nested one.
    if (updating_) {
        updateAgain_ = true;
        return;
    }
    updating_ = true;
    do {
        updateAgain_ = false;
        updateStatus();
        if (!item_) break;
        double position = item_->advance();
        std::vector<std::uint64_t> crossed;
        // Only forward play fires boundaries: a time t fires when lastPosition_ < t <= position +
        // kEpsilon. For example, moving from 0.9 to 1.2 fires a boundary at 1.0 but not one at
        // 0.9.
        if (rate_ > 0 && position > lastPosition_)
            for (const auto& b : boundaries_)
                if (std::any_of(b.seconds.begin(), b.seconds.end(),
                                [&](double t) { return t > lastPosition_ && t <= position + kEpsilon; }))
                    crossed.push_back(b.id);
        lastPosition_ = position;
        // Ids are gathered before any block runs, since a block may add or remove boundaries and
        // move the vector.
        for (auto id : crossed) {
            auto it =
                std::find_if(boundaries_.begin(), boundaries_.end(), [id](const Boundary& b) { return b.id == id; });
            if (it == boundaries_.end()) continue;  // removed by an earlier block
            auto block = it->block;
            if (*block) (*block)();
        }
        // At the end of the item, or when it fails, the player pauses.
        if (item_ && rate_ > 0 && (item_->reachedEnd() || item_->status() == PlayerStatus::Failed)) {
            rate_ = 0;
            holdAudioUse();
            item_->setRate(0);
            media::MediaOutput::changed();
            observers_.post(kKeyPathRate);
            // Another round reads the status and position again after the pause.
            updateAgain_ = true;
        }
    } while (updateAgain_);
    updating_ = false;
    // Runs only after the last round, so one timer follows the settled state.
    schedule();
}

void AudioPlayer::schedule() {
    tick_.cancel();
    // No timer while paused, without an item, or before the item is ready.
    if (!item_ || rate_ <= 0 || item_->status() != PlayerStatus::ReadyToPlay) return;
    double now = loop_.now();
    double position = item_->position();
    double next = now + kTickSeconds;
    for (const auto& b : boundaries_)
        for (double t : b.seconds)
            if (t > position + kEpsilon) next = std::min(next, item_->timeReaching(t));
    // Also wakes when playback reaches the end of what is loaded.
    if (position < item_->loadedSeconds()) next = std::min(next, item_->timeReaching(item_->loadedSeconds()));
    // The added kEpsilon lands the timer just past its target so update finds it crossed; a target
    // already past fires at once.
    tick_ = loop_.after(std::max(0.0, next - now) + kEpsilon, [this] { update(); });
}

}  // namespace platform
