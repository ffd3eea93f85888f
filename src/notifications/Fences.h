#pragma once
// The geofences of the configuration, one record per fence. The configuration
// writes them as parallel element lists (the fence's latitude, longitude,
// unit, radius, message, schedule and content elements each append to a list
// of their own, entry i of every list belonging to fence i); FenceColumns
// collects those lists during the parse and is the one place that reads that
// form into records.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar {

struct Fence {
    std::string latitude, longitude, distanceType, radius, message;
    // The schedule: the date range and a time window per weekday.
    std::string scheduleDate, scheduleDateEnd;
    std::string scheduleMon, scheduleTue, scheduleWed, scheduleThur, scheduleFri, scheduleSat, scheduleSun;
    // What the notice carries: an internal page, a web link, a picture and a tone.
    std::string internalUrl, webLink, image, sound;

    // The window for the weekday (1 Sunday ... 7 Saturday).
    const std::string& weekdayWindow(int weekday) const;
};

class FenceColumns {
public:
    FenceColumns();

    // The elements that append to a fence list.
    static std::vector<std::string_view> elements();
    // Appends `value` to the list of `element` (nothing for other elements).
    void append(std::string_view element, const std::string& value);
    // A fence with `scheduleType` "anyTime": every schedule list takes "".
    void appendAnyTimeSchedule();
    void clear();

    // The fences every list has an entry for, in order: a fence past the
    // shortest list lacks an element and is left out.
    std::vector<Fence> fences() const;
    // The fences the configuration names, counted by their longitude elements.
    std::size_t listedCount() const;

private:
    std::vector<std::vector<std::string>> lists_;  // by the element table's order
};

}  // namespace tovimar
