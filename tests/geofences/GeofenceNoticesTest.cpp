// Geofences end to end on the real app: a fix or a region entry inside a fence
// schedules its notice at most once per fence and day, within the fence's
// schedule; location errors show their alerts; regions outlive a relaunch.

#include <gtest/gtest.h>

#include "GeofenceTestSupport.h"
#include "app/MainViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Location.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

namespace tovimar::test {
namespace {

using platform::LocationSimulator;

std::vector<std::string> notices(TestApp& t) { return t.events("notification"); }

// A test app with the given fences parsed, at `date`.
struct FenceApp {
    explicit FenceApp(const std::vector<Fence>& fences, const std::string& date = "2026-12-14 10:00:00")
        : t(locationApp()) {
        allowLocation();
        setDate(date);
        parseFences(t, fences);
        t.clearEvents();
    }
    void fix(double lat, double lon) {
        LocationSimulator::current().deliverFix(lat, lon);
        t.runUntilIdle();
    }
    TestApp t;
};

TEST(GeofenceNotices, AnyTimeFenceNotifiesOncePerDay) {
    FenceApp a({Fence{}});
    a.fix(40.0, -74.0);
    ASSERT_EQ(notices(a.t).size(), 1u);
    EXPECT_NE(notices(a.t)[0].find("\"Welcome\""), std::string::npos);
    EXPECT_EQ(a.t.defaults().stringForKey("indexValues"), "0");  // fence 0 counts like any other
    EXPECT_EQ(a.t.defaults().stringForKey("uniqueLoc"), "0");
    EXPECT_EQ(a.t.defaults().stringForKey("dateCompare"), "14-12-2026");
    EXPECT_EQ(a.t.defaults().stringForKey("latitude"), "40.0");
    EXPECT_EQ(a.t.defaults().stringForKey("localnotifivcationoption"), "geofence");
    a.fix(40.0001, -74.0);
    a.fix(40.0, -74.0001);
    EXPECT_EQ(notices(a.t).size(), 1u);
    // The next day the fence notifies again, and the day's list starts afresh.
    setDate("2026-12-15 08:00:00");
    a.fix(40.0, -74.0);
    EXPECT_EQ(notices(a.t).size(), 2u);
    EXPECT_EQ(a.t.defaults().stringForKey("checkCurDate"), "15-12-2026");
}

TEST(GeofenceNotices, OneNoticeWhenTheUpdateAndTheEntryBothSeeTheFix) {
    // The fix reaches the location update and the region entry of the same fence.
    FenceApp a({Fence{}});
    a.fix(45.0, -74.0);  // outside first, so the next fix is an entry
    a.fix(40.0, -74.0);
    EXPECT_EQ(notices(a.t).size(), 1u);
}

TEST(GeofenceNotices, TwoFencesInOneHourAreBothNotified) {
    Fence second;
    second.lat = "41.0";
    second.message = "Second";
    FenceApp a({Fence{}, second});
    a.fix(40.0, -74.0);
    setDate("2026-12-14 10:30:00");
    a.fix(41.0, -74.0);
    EXPECT_EQ(notices(a.t).size(), 2u);
    EXPECT_EQ(a.t.defaults().stringForKey("indexValues"), "0,1");
    EXPECT_EQ(a.t.defaults().stringForKey("uniqueLoc"), "1");
    // Back in the first fence the same day: nothing.
    a.fix(40.0, -74.0);
    EXPECT_EQ(notices(a.t).size(), 2u);
}

TEST(GeofenceNotices, MondayWindowDecidesAndTheRangeIsNotConsulted) {
    Fence f;
    f.anyTime = false;
    f.windows["pushScheduleMon"] = "09:00:00-17:00:00";
    f.dateStart = "2026-12-14 00:00:01";
    f.dateEnd = "2026-12-14 23:59:59";
    const struct {
        const char* date;
        bool notified;
    } table[] = {{"2026-12-14 09:00:00", false},
                 {"2026-12-14 10:00:00", true},
                 {"2026-12-14 17:00:00", false},
                 {"2026-12-14 18:00:00", false},
                 {"2026-12-15 10:00:00", true}};  // Tuesday: no window, the range's times decide
    for (const auto& c : table) {
        FenceApp a({f}, c.date);
        a.fix(40.0, -74.0);
        EXPECT_EQ(notices(a.t).size(), c.notified ? 1u : 0u) << c.date;
    }
}

TEST(GeofenceNotices, ContentGoesIntoTheNoticeByItsRules) {
    Fence page;
    page.internal = "menu.html";
    page.web = "http://example.com";
    page.image = "http://example.com/a.png";
    page.sound = "bell.wav";
    Fence imageOnly;
    imageOnly.lat = "41.0";
    imageOnly.image = "http://example.com/a.png";
    imageOnly.sound = "bell.mp3";
    FenceApp a({page, imageOnly});
    a.fix(40.0, -74.0);
    a.fix(41.0, -74.0);
    const auto& list = a.t.application().scheduledLocalNotifications();
    ASSERT_EQ(list.size(), 2u);
    // The page wins over the link; the image goes along.
    EXPECT_EQ(list[0].userInfo.value("localUrl", ""), "menu.html");
    EXPECT_FALSE(list[0].userInfo.contains("url"));
    EXPECT_EQ(list[0].userInfo.value("image", ""), "http://example.com/a.png");
    EXPECT_EQ(list[0].soundName, "bell.wav");
    EXPECT_EQ(list[0].applicationIconBadgeNumber, 1);
    // Only an image: the notice carries no content, only its kind.
    EXPECT_EQ(list[1].userInfo, (nlohmann::json{{"kind", "geofence"}}));
    EXPECT_EQ(list[1].soundName, platform::ui::kDefaultSoundName);
}

TEST(GeofenceNotices, RemoveGeofenceUserDefaultsLetsTheFencesStartAfresh) {
    FenceApp a({Fence{}});
    a.fix(40.0, -74.0);
    ASSERT_EQ(notices(a.t).size(), 1u);
    EXPECT_FALSE(a.t.navigate("removegeofenceuserdefaults:"));
    for (const char* key : {"dateCompare", "uniqueLoc", "latitude", "longitude", "checkCurDate", "indexValues"})
        EXPECT_EQ(a.t.defaults().stringForKey(key), "") << key;
    EXPECT_EQ(a.t.defaults().stringForKey("geofencetocreate"), "True");
    // The next parse builds the regions again; the fence notifies again today.
    auto& sim = LocationSimulator::current();
    for (const auto& r : sim.monitoredRegions()) a.t.mainScreen().locationManager()->stopMonitoringForRegion(r);
    a.t.mainScreen().loadDataFromXML();
    a.t.runUntilIdle();
    EXPECT_EQ(sim.monitoredRegions().size(), 1u);
    EXPECT_EQ(a.t.defaults().stringForKey("geofencetocreate"), "False");
    a.fix(40.0, -74.0);
    EXPECT_EQ(notices(a.t).size(), 2u);
}

TEST(GeofenceNotices, RegionsAreKeptAcrossARelaunch) {
    Fence second;
    second.lat = "41.0";
    FenceApp a({Fence{}, second});
    ASSERT_EQ(LocationSimulator::current().monitoredRegions().size(), 2u);
    a.t.relaunch();
    auto regions = LocationSimulator::current().monitoredRegions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[1].identifier, "1");
    EXPECT_DOUBLE_EQ(regions[1].center.latitude, 41.0);
    EXPECT_DOUBLE_EQ(regions[1].radius, 100);
}

TEST(GeofenceNotices, RegionsOfNoCurrentFenceAreIgnored) {
    FenceApp a({Fence{}});
    auto manager = a.t.mainScreen().locationManager();
    platform::CircularRegion other;
    other.identifier = "7";
    other.center = {40.0, -74.0};
    other.radius = 500;
    manager->startMonitoringForRegion(other);
    other.identifier = "shop";
    manager->startMonitoringForRegion(other);
    a.t.runUntilIdle();
    a.fix(40.0, -74.0);
    EXPECT_EQ(notices(a.t).size(), 1u);  // fence 0's only
}

TEST(GeofenceNotices, LocationErrorsShowTheirAlerts) {
    const struct {
        int code;
        const char* title;
    } table[] = {{platform::location_error::Denied, "Enable Location Service"},
                 {platform::location_error::Network, "Network Error"},
                 {platform::location_error::LocationUnknown, nullptr}};
    for (const auto& c : table) {
        FenceApp a({Fence{}});
        LocationSimulator::current().deliverError({c.code, "failed"});
        a.t.runUntilIdle();
        auto* alert = a.t.topAlert();
        if (!c.title) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_NE(alert, nullptr) << c.code;
        EXPECT_EQ(alert->title, c.title);
    }
}

TEST(GeofenceNotices, AnAuthorisationStartsTheUpdates) {
    FenceApp a({Fence{}});
    auto manager = a.t.mainScreen().locationManager();
    manager->stopUpdatingLocation();
    LocationSimulator::current().setStatus(platform::AuthorizationStatus::Denied);
    a.t.runUntilIdle();
    EXPECT_FALSE(manager->updatingLocation());
    LocationSimulator::current().setStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    a.t.runUntilIdle();
    EXPECT_TRUE(manager->updatingLocation());
}

}  // namespace
}  // namespace tovimar::test
