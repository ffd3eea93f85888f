#pragma once
// The position of a playing item on the run loop's clock. The position moves at
// the rate from the moment it was last anchored, but never past the end of what
// has been decoded (the limit): playback waits there until more arrives, as a
// player waits for its buffer. Every change anchors the position first, so a
// change of rate or limit never moves it backwards or jumps it forwards.

#include <algorithm>
#include <limits>

namespace platform {

class PlaybackClock {
public:
    static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

    // The position at clock time `now`.
    double position(double now) const {
        double moved = anchorPosition_ + std::max(0.0, now - anchorTime_) * rate_;
        // Waiting at the limit; a position already past it (a seek ahead of the
        // buffer) stays where it is until the buffer catches up.
        return std::max(anchorPosition_, std::min(moved, limit_));
    }
    double rate() const { return rate_; }
    double limit() const { return limit_; }

    void settle(double now) {
        anchorPosition_ = position(now);
        anchorTime_ = now;
    }
    void setRate(double now, double rate) {
        settle(now);
        rate_ = std::max(0.0, rate);
    }
    void setLimit(double now, double limit) {
        settle(now);
        limit_ = limit;
    }
    // Jumps to `position` (a seek); the limit is the caller's to set again.
    void jump(double now, double position) {
        anchorPosition_ = position;
        anchorTime_ = now;
    }
    // The clock time at which the position reaches `target`, or infinity when it
    // does not (stopped, or the target lies beyond the limit).
    double timeReaching(double now, double target) const {
        double p = position(now);
        if (target <= p) return now;
        if (rate_ <= 0 || target > limit_) return kNoLimit;
        return now + (target - p) / rate_;
    }

private:
    double anchorPosition_ = 0;
    double anchorTime_ = 0;
    double rate_ = 0;
    double limit_ = kNoLimit;
};

}  // namespace platform
