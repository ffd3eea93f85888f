#pragma once
// Fences and beacon lists for the geofence and beacon tests, made at test time,
// and a test app whose calendar clock and time zone the test sets.

#include <map>
#include <string>

#include "support/TestApp.h"

namespace tovimar::test {

struct Fence {
    std::string lat = "40.0", lon = "-74.0", unit = "mtr", radius = "100", message = "Welcome";
    bool anyTime = true;
    std::map<std::string, std::string> windows;  // element name ("pushScheduleMon") -> window
    std::string dateStart, dateEnd, internal, web, image, sound;
};

std::string fenceXml(const Fence& f);
// The main screen's parse of a configuration with the geofence switch on and these fences.
void parseFences(TestApp& t, const std::vector<Fence>& fences);

// Sets the calendar clock to "yyyy-MM-dd HH:mm:ss" in the device's time zone
// (UTC in these tests). 2026-12-14 is a Monday.
void setDate(const std::string& text);

// A test app without the sample bundle.
TestAppOptions locationApp();
// Sets the device's time zone to UTC and allows location use (services on,
// always authorised) in the running test app.
void allowLocation();

// The proximity UUID of the beacons in these tests.
inline const std::string kUuid = "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0";

// A beacon list entry.
std::string beaconEntry(const std::string& uuid, int major, int minor, const std::string& status,
                        const std::string& message, const std::string& coupon, const std::string& page,
                        const std::string& hours);

}  // namespace tovimar::test
