/*
 * Implements the pure geofence rules: a single-precision radius test, a strict "H:mm:ss" parser
 * into seconds since midnight, blank stripping, and the schedule test. scheduleAllows strips
 * blanks from the window, splits it at "-", and passes both ends through secondsOfDay to a strict
 * comparison with the current time.
 */
#include "notifications/GeofenceRules.h"

namespace tovimar::geofence {

bool insideRadius(double distance, double radius) {
    // Narrowing both values first means tiny differences vanish: 100.00000001 against 100 both
    // become 100.0f, so the fix counts as outside.
    return static_cast<float>(distance) < static_cast<float>(radius);
}

std::optional<int> secondsOfDay(std::string_view text) {
    // Reads at most maxDigits digits from position i and advances i past them; fewer than
    // minDigits fails, so the hour takes one or two digits while minutes and seconds need exactly
    // two.
    auto number = [&](std::size_t& i, std::size_t minDigits, std::size_t maxDigits) -> std::optional<int> {
        std::size_t start = i;
        int value = 0;
        while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + (text[i++] - '0');
        if (i - start < minDigits) return std::nullopt;
        return value;
    };
    std::size_t i = 0;
    auto h = number(i, 1, 2);
    if (!h || i >= text.size() || text[i++] != ':') return std::nullopt;
    auto m = number(i, 2, 2);
    if (!m || i >= text.size() || text[i++] != ':') return std::nullopt;
    auto s = number(i, 2, 2);
    // Requiring the end of the text rejects trailing characters. For example, "7:05:09" gives
    // 7*3600+5*60+9 = 25509, but "7:05:09Z" gives none.
    if (!s || i != text.size()) return std::nullopt;
    if (*h > 23 || *m > 59 || *s > 59) return std::nullopt;
    return *h * 3600 + *m * 60 + *s;
}

std::string withoutBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

namespace {

bool strictlyBetween(std::string_view start, std::string_view end, int now) {
    auto from = secondsOfDay(start);
    auto to = secondsOfDay(end);
    if (!from || !to) return false;
    // Strict on both sides, so a time exactly at the start or end is refused.
    return now > *from && now < *to;
}

// The text after the first blank; none without a blank.
std::optional<std::string_view> timePart(std::string_view text) {
    auto blank = text.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(blank + 1);
    // The time is the second blank-separated part; later parts are not read.
    auto next = rest.find(' ');
    return next == std::string_view::npos ? rest : rest.substr(0, next);
}

}  // namespace

bool scheduleAllows(const Schedule& schedule) {
    std::string window = withoutBlanks(schedule.window);
    // Three or more characters left after stripping blanks means a window is set, and the date
    // range is then never read.
    if (window.size() >= 3) {
        auto dash = window.find('-');
        if (dash == std::string::npos) return false;
        std::string_view start = std::string_view(window).substr(0, dash);
        std::string_view end = std::string_view(window).substr(dash + 1);
        // Only the part up to a second "-" is the end.
        if (auto more = end.find('-'); more != std::string_view::npos) end = end.substr(0, more);
        return strictlyBetween(start, end, schedule.now);
    }
    if (schedule.dateStart.size() < 3) return true;  // "anyTime"
    if (schedule.dateEnd.size() < 3) return false;
    auto start = timePart(schedule.dateStart);
    auto end = timePart(schedule.dateEnd);
    if (!start || !end) return false;
    return strictlyBetween(*start, *end, schedule.now);
}

}  // namespace tovimar::geofence
