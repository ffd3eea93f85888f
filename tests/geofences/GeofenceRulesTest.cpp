// The pure rules of geofences and beacon lists: distances, schedule windows
// and date ranges, beacon entries.

#include <gtest/gtest.h>

#include "notifications/BeaconEntries.h"
#include "notifications/GeofenceRules.h"
#include "platform/services/Location.h"

namespace tovimar::test {
namespace {

using namespace geofence;

// The distances a fence test meets beyond a degree of latitude: none, along
// the equator, to the antipode, and at a high latitude.
TEST(FenceDistance, KnownDistancesOnTheEarthOf6371Kilometres) {
    const double degree = 6371000 * 0.017453292519943295;  // one degree of a great circle
    const struct {
        platform::Coordinate a, b;
        double metres;
    } table[] = {{{0, 0}, {0, 0}, 0},
                 {{0, 0}, {0, 1}, degree},
                 {{0, 0}, {0, 180}, 180 * degree},
                 {{60, 0}, {60, 1}, 55597.5}};  // a degree of longitude at 60 degrees is about half
    for (const auto& c : table)
        EXPECT_NEAR(platform::distanceInMeters(c.a, c.b), c.metres, c.metres * 1e-3 + 1e-6)
            << c.b.latitude << "," << c.b.longitude;
}

TEST(FenceDistance, ComparedAsSinglePrecisionNumbers) {
    EXPECT_TRUE(insideRadius(99.9, 100));
    // Below the radius in double precision, equal to it in single precision: outside.
    EXPECT_FALSE(insideRadius(99.9999999999, 100));
    EXPECT_FALSE(insideRadius(100, 100));
    EXPECT_FALSE(insideRadius(0, 0));
}

TEST(FenceSchedule, TimesOfDay) {
    EXPECT_EQ(secondsOfDay("09:00:00"), 9 * 3600);
    EXPECT_EQ(secondsOfDay("9:05:07"), 9 * 3600 + 5 * 60 + 7);
    EXPECT_EQ(secondsOfDay("23:59:59"), 86399);
    for (const char* bad : {"", "24:00:00", "09:00", "09:60:00", "aa:bb:cc", "09:00:00x", "-1:00:00", "123:00:00"})
        EXPECT_FALSE(secondsOfDay(bad)) << bad;
}

int at(int h, int m = 0, int s = 0) { return h * 3600 + m * 60 + s; }

TEST(FenceSchedule, WindowsRangesAndMalformedTexts) {
    const struct {
        const char* what;
        Schedule schedule;
        bool allowed;
    } table[] = {
        {"at the start", {"09:00:00-17:00:00", "", "", at(9)}, false},
        {"inside", {"09:00:00-17:00:00", "", "", at(10)}, true},
        {"at the end", {"09:00:00-17:00:00", "", "", at(17)}, false},
        {"after, though the range allows",
         {"09:00:00-17:00:00", "2026-12-14 00:00:01", "2026-12-14 23:59:59", at(18)},
         false},
        {"blanks ignored", {" 09:00:00 - 17:00:00 ", "", "", at(12)}, true},
        {"short window is none: any time", {"9-", "", "", at(3)}, true},
        {"no window, no range: any time", {"", "", "", at(0)}, true},
        {"short window, range decides", {"ab", "2026-12-14 08:00:00", "2026-12-14 12:00:00", at(13)}, false},
        {"across midnight, late", {"22:00:00-02:00:00", "", "", at(23)}, false},
        {"across midnight, early", {"22:00:00-02:00:00", "", "", at(1)}, false},
        {"no dash", {"09:00:0017:00:00", "", "", at(12)}, false},
        {"unreadable start", {"9am-17:00:00", "", "", at(12)}, false},
        {"unreadable end", {"09:00:00-", "", "", at(12)}, false},
        {"range inside", {"", "2026-01-01 08:00:00", "2026-01-02 12:00:00", at(10)}, true},
        {"range is a daily window", {"", "2020-01-01 08:00:00", "2020-01-01 12:00:00", at(10)}, true},
        {"range outside", {"", "2026-01-01 08:00:00", "2026-01-02 12:00:00", at(13)}, false},
        {"range start without a blank", {"", "08:00:00", "2026-01-02 12:00:00", at(10)}, false},
        {"range end without a blank", {"", "2026-01-01 08:00:00", "12:00:00", at(10)}, false},
        {"short range end", {"", "2026-01-01 08:00:00", "12", at(10)}, false},
        {"unreadable range time", {"", "2026-01-01 8am", "2026-01-02 12:00:00", at(10)}, false},
    };
    for (const auto& c : table) EXPECT_EQ(scheduleAllows(c.schedule), c.allowed) << c.what;
}

TEST(BeaconList, EntriesNeedEightFieldsAndAValidUuid) {
    const std::string uuid = "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0";
    auto entry = beacons::parseBeaconEntry(uuid + "@@1@@2@@1@@Hi%20there@@7@@%20@@2");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->major, "1");
    EXPECT_EQ(entry->minor, "2");
    EXPECT_EQ(entry->message, "Hi%20there");
    EXPECT_EQ(entry->couponIndex, "7");
    EXPECT_EQ(entry->notifyHours, "2");
    EXPECT_FALSE(beacons::parseBeaconEntry(uuid + "@@1@@2@@1@@Hi@@7@@%20"));
    EXPECT_FALSE(beacons::parseBeaconEntry("not-a-uuid@@1@@2@@1@@Hi@@7@@%20@@2"));
    EXPECT_FALSE(beacons::parseBeaconEntry(""));
    EXPECT_EQ(beacons::rateKey(uuid, "1", "2"), uuid + "$$$$1$$$$2");
}

}  // namespace
}  // namespace tovimar::test
