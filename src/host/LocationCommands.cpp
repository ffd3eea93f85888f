// Scenario commands for the calendar clock, beacon ranging reports, location
// errors and the notices the system showed while the app was not active.

#include "host/Host.h"
#include "platform/services/Location.h"
#include "platform/text/Locale.h"
#include "platform/ui/Application.h"

namespace tovimar::host {

namespace {

// Needs exactly two words, a date and a time; when parsing fails or the word count is off, the
// line fails and the clock is untouched.
bool date(Scenario& s, const Arguments& args) {
    auto when = platform::dateFromStringWithPattern(args.text(), "yyyy-MM-dd HH:mm:ss");
    if (args.size() != 2 || !when) {
        s.fail("date needs YYYY-MM-DD HH:MM:SS");
        return false;
    }
    platform::setCurrentDate(*when);
    // What waited for a date the clock passed (a notice, a midnight) comes now.
    settle();
    return true;
}

// "UUID:MAJOR:MINOR"; major and minor are whole numbers from 0 to 65535.
std::optional<platform::Beacon> parseBeacon(const std::string& word) {
    // Splits at the last two colons, so everything before the second-to-last colon is the UUID:
    // for "U:7:12" second is 3 and first is 1, giving major "7" and minor "12".
    auto second = word.rfind(':');
    // A colon at index 0 is refused because second - 1 would wrap round and the next search would
    // find that same colon again.
    if (second == std::string::npos || second == 0) return std::nullopt;
    auto first = word.rfind(':', second - 1);
    if (first == std::string::npos) return std::nullopt;
    auto uuid = platform::Uuid::parse(std::string_view(word).substr(0, first));
    auto major = wholeNumber(word.substr(first + 1, second - first - 1));
    auto minor = wholeNumber(word.substr(second + 1));
    auto inRange = [](const std::optional<long>& v) { return v && *v >= 0 && *v <= 65535; };
    // Any one bad part rejects the whole word; values are range-checked while still long, so the
    // int casts below cannot overflow.
    if (!uuid || !inRange(major) || !inRange(minor)) return std::nullopt;
    return platform::Beacon{*uuid, static_cast<int>(*major), static_cast<int>(*minor)};
}

bool beacons(Scenario& s, const Arguments& args) {
    std::vector<platform::Beacon> report;
    // The single word none sends an empty report; otherwise every word must be a beacon.
    if (!(args.size() == 1 && args[0] == "none")) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            auto b = parseBeacon(args[i]);
            if (!b) {
                s.fail("beacons needs UUID:MAJOR:MINOR ... or none");
                return false;
            }
            report.push_back(*b);
        }
        // With no words at all the loop adds nothing, so a bare beacons line fails instead of
        // passing for none.
        if (report.empty()) {
            s.fail("beacons needs UUID:MAJOR:MINOR ... or none");
            return false;
        }
    }
    auto& sim = platform::LocationSimulator::current();
    // The report is still delivered; the note only records in the transcript that location is off
    // or not allowed.
    if (!sim.mayLocate()) s.out() << "  location services are off or not allowed; no report delivered\n";
    sim.deliverBeacons(report);
    settle();
    return true;
}

bool locationError(Scenario& s, const Arguments& args) {
    const std::string kind = args.text();
    int code = 0;
    if (kind == "denied")
        code = platform::location_error::Denied;
    else if (kind == "network")
        code = platform::location_error::Network;
    else {
        s.fail("location-error needs denied or network");
        return false;
    }
    platform::LocationSimulator::current().deliverError({code, kind});
    settle();
    return true;
}

bool notification(Scenario& s, const Arguments& args) {
    auto& app = platform::ui::Application::shared();
    auto index = args.size() == 2 ? wholeNumber(args[1]) : std::optional<long>(0);
    // Only open is accepted, with N defaulting to 0; a negative N is refused before the cast,
    // where it would wrap to a huge index.
    if (args.size() < 1 || args.size() > 2 || args[0] != "open" || !index || *index < 0) {
        s.fail("notification needs open [N]");
        return false;
    }
    // False when no shown notice has index N, for example N = 2 with two notices shown.
    if (!app.openShownLocalNotification(static_cast<std::size_t>(*index))) {
        s.fail("no shown notification " + std::to_string(static_cast<std::size_t>(*index)));
        return false;
    }
    settle();
    return true;
}

const HostCommands registration{
    {"date", "date YYYY-MM-DD HH:MM:SS  set the device's calendar clock (the notices whose dates it passes come, a shown pedometer turns to the new day)", &date},
    {"beacons", "beacons UUID:MAJOR:MINOR ...|none  a beacon ranging report, the last listed last", &beacons},
    {"location-error", "location-error denied|network  the location service reports an error", &locationError},
    {"notification", "notification open [N]     the user opens shown notice N (from 0)", &notification},
};

}  // namespace

}  // namespace tovimar::host
