// Beacons on the real app: the page's list, the beacon region, ranging
// reports, the notice of the last beacon reported and its repeat interval.

#include <gtest/gtest.h>

#include "GeofenceTestSupport.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Location.h"
#include "platform/ui/Application.h"

namespace tovimar::test {
namespace {

using platform::LocationSimulator;

const std::string kOther = "74278BDA-B644-4520-8F0C-720EAF059935";

platform::Beacon beacon(const std::string& uuid, int major, int minor) {
    return {*platform::Uuid::parse(uuid), major, minor};
}

struct BeaconApp {
    explicit BeaconApp(const std::vector<std::string>& entries, const std::string& date = "2026-12-14 10:00:00")
        : t(locationApp()) {
        allowLocation();
        setDate(date);
        check(entries);
    }
    void check(const std::vector<std::string>& entries) {
        std::string list;
        for (const auto& e : entries) list += e + "$,$";
        EXPECT_FALSE(t.navigate("beaconcheck:" + list));
        t.runUntilIdle();
    }
    void report(const std::vector<platform::Beacon>& beacons) {
        LocationSimulator::current().deliverBeacons(beacons);
        t.runUntilIdle();
    }
    std::vector<std::string> notices() { return t.events("notification"); }
    TestApp t;
};

TEST(Beacons, BeaconCheckStartsTheRegionOfTheFirstUuid) {
    BeaconApp a({beaconEntry(kUuid, 1, 2, "0", "Hi", "%20", "%20", "1")});
    auto& main = a.t.mainScreen();
    EXPECT_FALSE(main.geofenceRegions().geofenceFlag());
    ASSERT_TRUE(main.beaconRegion());
    EXPECT_EQ(main.beaconRegion()->proximityUUID.uuidString(), kUuid);
    EXPECT_FALSE(main.beaconRegion()->major);
    ASSERT_EQ(LocationSimulator::current().monitoredBeaconRegions().size(), 1u);
    ASSERT_EQ(main.locationManager()->rangedRegions().size(), 1u);
}

TEST(Beacons, OnlyTheLastBeaconOfAReportIsMatched) {
    BeaconApp a({beaconEntry(kUuid, 1, 1, "0", "First", "%20", "%20", "1")});
    a.report({beacon(kUuid, 1, 1), beacon(kUuid, 1, 2)});
    EXPECT_TRUE(a.notices().empty());
    a.report({beacon(kUuid, 1, 2), beacon(kUuid, 1, 1)});
    ASSERT_EQ(a.notices().size(), 1u);
    EXPECT_NE(a.notices()[0].find("\"First\""), std::string::npos);
}

TEST(Beacons, AnEntryWithALowerCaseUuidNeverMatches) {
    std::string lower = kUuid;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    BeaconApp a({beaconEntry(kUuid, 9, 9, "0", "Other", "%20", "%20", "1"),
                 beaconEntry(lower, 1, 1, "0", "Lower", "%20", "%20", "1")});
    a.report({beacon(kUuid, 1, 1)});
    EXPECT_TRUE(a.notices().empty());
}

TEST(Beacons, NotifyHoursTwoWaitsTwoWholeHours) {
    BeaconApp a({beaconEntry(kUuid, 1, 1, "1", "Coupon", "7", "%20", "2")});
    a.report({beacon(kUuid, 1, 1)});
    ASSERT_EQ(a.notices().size(), 1u);
    auto stored = a.t.defaults().stringForKey(kUuid + "$$$$1$$$$1");
    EXPECT_EQ(stored, kUuid + "$$$$1$$$$1$$$$2026-12-14T10:00:05Z");
    const struct {
        const char* date;
        std::size_t total;
    } table[] = {{"2026-12-14 10:30:00", 1}, {"2026-12-14 11:59:00", 1}, {"2026-12-14 12:00:00", 2}};
    for (const auto& c : table) {
        setDate(c.date);
        a.report({beacon(kUuid, 1, 1)});
        EXPECT_EQ(a.notices().size(), c.total) << c.date;
    }
}

TEST(Beacons, NotifyHoursZeroHoldsEveryNoticeUntilAnEmptyReport) {
    BeaconApp a({beaconEntry(kUuid, 1, 1, "0", "Once", "%20", "%20", "0"),
                 beaconEntry(kUuid, 1, 2, "0", "Other", "%20", "%20", "5")});
    a.report({beacon(kUuid, 1, 1)});
    a.report({beacon(kUuid, 1, 1)});
    a.report({beacon(kUuid, 1, 2)});  // another beacon is held back too
    EXPECT_EQ(a.notices().size(), 1u);
    a.report({});
    a.report({beacon(kUuid, 1, 2)});
    EXPECT_EQ(a.notices().size(), 2u);
}

TEST(Beacons, TheNoticeDecodesBlanksAndKeepsItsValues) {
    BeaconApp a({beaconEntry(kUuid, 1, 1, "1", "Hello%20there", "7", "%20", "1")});
    a.t.clearEvents();
    a.report({beacon(kUuid, 1, 1)});
    ASSERT_EQ(a.notices().size(), 1u);
    EXPECT_NE(a.notices()[0].find("\"Hello there\""), std::string::npos);
    auto& d = a.t.defaults();
    EXPECT_EQ(d.stringForKey("message"), "Hello there");
    EXPECT_EQ(d.stringForKey("status"), "1");
    EXPECT_EQ(d.stringForKey("couponIndex"), "7");
    EXPECT_EQ(d.stringForKey("selectedPage"), "%20");
    EXPECT_EQ(d.stringForKey("localnotifivcationoption"), "beacon");
    // Presented at once to the active app: the page gets the coupon.
    EXPECT_EQ(a.t.pageCalls(), (std::vector<std::string>{"beacon('7','coupon')"}));
}

TEST(Beacons, OneNoticeAfterTwoBeaconChecks) {
    BeaconApp a({beaconEntry(kUuid, 1, 1, "0", "Hi", "%20", "%20", "1")});
    a.check({beaconEntry(kUuid, 1, 1, "0", "Hi", "%20", "%20", "1")});
    a.report({beacon(kUuid, 1, 1)});
    EXPECT_EQ(a.notices().size(), 1u);
}

TEST(Beacons, ShortEntriesAreSkippedAndTheOthersStillMatch) {
    BeaconApp a({kUuid + "@@1@@1@@0@@Short", beaconEntry(kUuid, 1, 1, "0", "Whole", "%20", "%20", "1")});
    a.report({beacon(kUuid, 1, 1)});
    ASSERT_EQ(a.notices().size(), 1u);
    EXPECT_NE(a.notices()[0].find("\"Whole\""), std::string::npos);
}

TEST(Beacons, AnInvalidUuidMakesNoRegion) {
    BeaconApp a({beaconEntry("not-a-uuid", 1, 1, "0", "Hi", "%20", "%20", "1")});
    EXPECT_FALSE(a.t.mainScreen().beaconRegion());
    EXPECT_TRUE(LocationSimulator::current().monitoredBeaconRegions().empty());
    a.report({beacon(kOther, 1, 1)});
    EXPECT_TRUE(a.notices().empty());
}

TEST(Beacons, EntryIntoTheRegionStartsRanging) {
    BeaconApp a({beaconEntry(kUuid, 1, 1, "0", "Hi", "%20", "%20", "1")});
    auto manager = a.t.mainScreen().locationManager();
    manager->stopRangingBeaconsInRegion(*a.t.mainScreen().beaconRegion());
    a.report({beacon(kOther, 1, 1)});  // not of the region
    EXPECT_TRUE(manager->rangedRegions().empty());
    a.report({beacon(kUuid, 1, 1)});  // entry: ranging again, and this report matches
    EXPECT_EQ(manager->rangedRegions().size(), 1u);
    EXPECT_EQ(a.notices().size(), 1u);
}

}  // namespace
}  // namespace tovimar::test
