#pragma once
// A media time as the player reports it: a value over a time scale, or
// invalid (no time known yet) or indefinite (a live stream has no end).

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;  // 0: invalid
    bool indefinite = false;

    // The scale the player uses for the times it reports.
    static constexpr std::int32_t kPlayerTimescale = 1'000'000;

    static MediaTime make(std::int64_t value, std::int32_t timescale) { return {value, timescale, false}; }
    static MediaTime seconds(double s, std::int32_t timescale = kPlayerTimescale) {
        if (!std::isfinite(s)) return invalid();
        return {static_cast<std::int64_t>(std::llround(s * timescale)), timescale, false};
    }
    static MediaTime zero() { return {0, 1, false}; }
    static MediaTime invalid() { return {}; }
    static MediaTime indefiniteTime() { return {0, 1, true}; }
    // The tolerance that lets a seek land anywhere (the default of a plain seek).
    static MediaTime positiveInfinity() { return {std::numeric_limits<std::int64_t>::max(), 1, false}; }

    bool isValid() const { return timescale > 0; }
    bool isNumeric() const { return isValid() && !indefinite; }
    // Seconds, or NaN when the time is invalid or indefinite.
    double toSeconds() const {
        return isNumeric() ? static_cast<double>(value) / timescale : std::numeric_limits<double>::quiet_NaN();
    }
};

}  // namespace platform
