// The geofence and beacon roles on the main screen's location view alone: no
// main screen, only the fences, the mode and the location manager the view
// gives, read afresh at each use.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeofenceTestSupport.h"
#include "notifications/BeaconRanging.h"
#include "notifications/GeofenceNotices.h"
#include "notifications/MainScreenLocation.h"
#include "platform/services/Location.h"

namespace tovimar::test {
namespace {

// A screen's location as a test sets it; it hears the reports of the managers
// that report to it.
class ScreenLocation : public MainScreenLocation,
                       public platform::LocationManagerDelegate,
                       public std::enable_shared_from_this<ScreenLocation> {
public:
    const std::vector<::tovimar::Fence>& fences() const override { return fenceList; }
    bool geofenceFlag() const override { return geofence; }
    void leaveGeofenceMode() override { geofence = false; }
    std::shared_ptr<platform::LocationManager>& manager() override { return locationManager; }
    std::weak_ptr<platform::LocationManagerDelegate> managerDelegate() override { return weak_from_this(); }

    void didStartMonitoringForBeaconRegion(platform::LocationManager&, const platform::BeaconRegion& region) override {
        started.push_back(region.identifier);
    }

    std::vector<::tovimar::Fence> fenceList;
    bool geofence = true;
    std::shared_ptr<platform::LocationManager> locationManager;
    std::vector<std::string> started;
};

TEST(LocationView, TheBeaconRoleTakesTheModeAndTheManagerOfTheView) {
    TestApp t(locationApp());
    allowLocation();
    auto location = std::make_shared<ScreenLocation>();
    auto before = platform::LocationManager::create();
    location->locationManager = before;
    BeaconRanging beacons(*location);

    beacons.beaconcheck({beaconEntry(kUuid, 1, 2, "0", "Hi", "%20", "%20", "1"), ""});
    EXPECT_FALSE(location->geofence);
    // A fresh manager, reporting to the view's delegate, ranges the list's region.
    ASSERT_TRUE(location->locationManager);
    EXPECT_NE(location->locationManager, before);
    EXPECT_EQ(location->locationManager->delegate().get(),
              static_cast<platform::LocationManagerDelegate*>(location.get()));
    ASSERT_EQ(location->locationManager->rangedRegions().size(), 1u);
    EXPECT_EQ(location->locationManager->rangedRegions()[0].proximityUUID.uuidString(), kUuid);
    // The started region is reported to the delegate at once, before the platform's own report.
    EXPECT_EQ(location->started, std::vector<std::string>{kBeaconRegionIdentifier});
}

TEST(LocationView, TheGeofenceRoleReadsTheFencesOfTheViewAtEachTest) {
    TestApp t(locationApp());
    allowLocation();
    setDate("2026-12-14 10:00:00");
    t.clearEvents();
    auto location = std::make_shared<ScreenLocation>();
    GeofenceNotices notices(*location);

    notices.getDate("0");
    t.runUntilIdle();
    EXPECT_TRUE(t.events("notification").empty());

    // A later parse's fence is seen by the next test.
    ::tovimar::Fence fence;
    fence.latitude = "40.0";
    fence.longitude = "-74.0";
    fence.message = "Welcome";
    location->fenceList = {fence};
    notices.getDate("0");
    t.runUntilIdle();
    ASSERT_EQ(t.events("notification").size(), 1u);
    EXPECT_NE(t.events("notification")[0].find("\"Welcome\""), std::string::npos);
    EXPECT_EQ(t.defaults().stringForKey("latitude"), "40.0");
}

}  // namespace
}  // namespace tovimar::test
