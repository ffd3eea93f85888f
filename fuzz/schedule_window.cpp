// Feeds any bytes as a fence's schedule: the weekday window, the date range's
// start and end (lines of the input) and a time of day. Nothing may crash or
// read past the end; a window that crosses midnight never allows a notice.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/IntegerValue.h"
#include "notifications/GeofenceRules.h"
#include "platform/text/TextPieces.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto lines = platform::splitFields(text, "\n");
    lines.resize(4);
    geofence::Schedule schedule;
    schedule.window = lines[0];
    schedule.dateStart = lines[1];
    schedule.dateEnd = lines[2];
    schedule.now = static_cast<int>(static_cast<unsigned>(integerValue(lines[3])) % 86400);
    bool allowed = geofence::scheduleAllows(schedule);

    // A readable window: allowed only strictly between its start and its end.
    std::string window = geofence::withoutBlanks(schedule.window);
    auto dash = window.find('-');
    if (window.size() >= 3 && dash != std::string::npos) {
        auto start = geofence::secondsOfDay(window.substr(0, dash));
        auto end = geofence::secondsOfDay(window.substr(dash + 1));
        if (start && end && *start >= *end) check(!allowed);
    }
    for (const auto& line : lines)
        if (auto s = geofence::secondsOfDay(line)) check(*s >= 0 && *s < 86400);
    return 0;
}
