#pragma once
// The pure rules of the geofences: whether a fix lies inside a fence, and the
// weekly schedule window or daily date range that decides whether a fence may
// notify at a time of day.

#include <optional>
#include <string>
#include <string_view>

namespace tovimar::geofence {

// Whether a fix at `distance` metres lies inside a region of `radius` metres;
// both are compared as single-precision numbers.
bool insideRadius(double distance, double radius);

// A time of day "HH:mm:ss" (hours 0-23, one or two digits) in seconds since
// midnight; none when the text is not of that form.
std::optional<int> secondsOfDay(std::string_view text);

// The schedule of one fence at one moment: today's weekday window, the date
// range's start and end texts, and the time of day now.
struct Schedule {
    std::string window;     // "09:00:00-17:00:00", blanks allowed; shorter than 3: none
    std::string dateStart;  // "<date> HH:mm:ss"; shorter than 3: no range
    std::string dateEnd;
    int now = 0;  // seconds since midnight
};

// Whether the fence may notify now. A window decides alone: the time must lie
// strictly between its start and end (so a window across midnight never
// matches). Without a window, no date range means "any time"; a date range acts
// as the same daily window between its two times. A malformed window or range
// (no "-", no blank, unreadable times, a short end) allows nothing.
bool scheduleAllows(const Schedule& schedule);

// `text` without its blanks.
std::string withoutBlanks(std::string_view text);

}  // namespace tovimar::geofence
