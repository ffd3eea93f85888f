#pragma once
// The streaming audio player: one current item at a time, a rate (0 paused, 1
// playing), a volume, seeks with tolerances, key-path observers ("status",
// "rate", "currentItem") and boundary-time observers, all on the main run loop.
// Playback position moves on the run loop's clock (virtual in tests) and waits
// at the end of what the item has decoded. The player's status follows its
// current item's: unknown while it loads, ready, or failed. At the end of the
// item, and when the item fails, the rate falls to 0 (a failed item never
// plays). An audio-session interruption pauses it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioPlayerItem.h"
#include "platform/media/MediaOutput.h"

namespace platform {

// Ends a boundary-time observation when it is reset or destroyed.
class TimeObserverToken {
public:
    TimeObserverToken() = default;
    TimeObserverToken(TimeObserverToken&& o) noexcept;
    TimeObserverToken& operator=(TimeObserverToken&& o) noexcept;
    TimeObserverToken(const TimeObserverToken&) = delete;
    TimeObserverToken& operator=(const TimeObserverToken&) = delete;
    ~TimeObserverToken() { reset(); }
    void reset();
    bool active() const;

private:
    friend class AudioPlayer;
    std::weak_ptr<AudioPlayer> player_;
    std::uint64_t id_ = 0;
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // Players are shared objects: make them with these (or std::make_shared).
    static std::shared_ptr<AudioPlayer> playerWithPlayerItem(std::shared_ptr<AudioPlayerItem> item);
    static std::shared_ptr<AudioPlayer> playerWithURL(const Url& url);
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const std::shared_ptr<AudioPlayerItem>& currentItem() const { return item_; }
    // The old item stops loading; the new one starts (nothing plays unless the rate is set).
    void replaceCurrentItemWithPlayerItem(std::shared_ptr<AudioPlayerItem> item);

    PlayerStatus status() const;
    float rate() const { return rate_; }
    void setRate(float rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }
    float volume() const { return volume_; }
    // Clamped to 0...1; applied to the decoded samples.
    void setVolume(float volume);

    // The current item's position (zero without an item).
    MediaTime currentTime() const;
    // Seeks the current item; below zero lands at zero, past the end at the
    // end. Frames ending more than `toleranceBefore` before the time are not
    // played. The completion (on the main run loop) says false when the seek
    // was replaced by a later one, or the item cannot seek.
    void seekToTime(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter,
                    std::function<void(bool finished)> completion = {});
    void seekToTime(MediaTime time, std::function<void(bool finished)> completion = {});

    [[nodiscard]] ObserverToken addObserver(const std::string& keyPath, NotificationCenter::Handler handler);

    // Calls `block` on the main run loop each time playback crosses one of
    // `times` while playing (not when a seek jumps over it).
    [[nodiscard]] TimeObserverToken addBoundaryTimeObserverForTimes(std::vector<MediaTime> times,
                                                                    std::function<void()> block);
    void removeTimeObserver(TimeObserverToken& token) { token.reset(); }
    std::size_t boundaryObserverCount() const { return boundaries_.size(); }

private:
    friend class TimeObserverToken;
    struct Boundary {
        std::uint64_t id;
        std::vector<double> seconds;
        std::shared_ptr<std::function<void()>> block;
    };
    void removeBoundary(std::uint64_t id);
    // Brings everything in step with the clock: boundaries crossed, timed
    // metadata, buffer flags, the end of the item, status; then schedules the
    // next time something is due.
    void update();
    void updateStatus();
    void schedule();
    // Holds the audio session's playback use while the rate is above 0.
    void holdAudioUse();

    RunLoop& loop_;
    std::shared_ptr<AudioPlayerItem> item_;
    float rate_ = 0;
    float volume_ = 1;
    PlayerStatus lastStatus_ = PlayerStatus::Unknown;
    double lastPosition_ = 0;
    NotificationCenter observers_;
    std::vector<Boundary> boundaries_;
    std::uint64_t nextBoundaryId_ = 1;
    ScopedTimer tick_;
    ObserverToken interruption_;
    bool updating_ = false, updateAgain_ = false;
    std::shared_ptr<void> audioUse_;
    std::shared_ptr<void> output_;  // its registration with the media output
};

}  // namespace platform
