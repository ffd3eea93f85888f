// Device-service stand-ins the app starts with: location, keychain, backup
// marks, the cross-app identifier.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Analytics.h"
#include "platform/services/BackupExclusion.h"
#include "platform/services/CrossAppIdentifier.h"
#include "platform/services/Device.h"
#include "platform/services/Keychain.h"
#include "platform/services/Location.h"
#include "support/TempFiles.h"

namespace {

using namespace platform;
using tovimar::test::TempDir;

// One environment on a temporary sandbox and an empty bundle.
class Services : public ::testing::Test {
protected:
    // Builds a fresh Environment over two temporary directories, one as the sandbox home and one
    // as the bundle. The device profile defaults to "iphone6", and OlderSystem passes "iphone4".
    // The tests reach services through accessors such as LocationSimulator::current() only after
    // this has run.
    explicit Services(const std::string& device = "iphone6") {
        EnvironmentOptions o;
        o.home = home_.path();
        o.bundle = bundle_.path();
        o.device = device;
        env_ = std::make_unique<Environment>(o);
    }
    TempDir home_{"tovimar-home"};
    TempDir bundle_{"tovimar-bundle"};
    // Declared after the TempDirs, so it is destroyed before them and the environment ends while
    // its directories still exist; tests that relaunch reset it and build a new one over the same
    // directories.
    std::unique_ptr<Environment> env_;
};

// Records each delegate callback as a short string so a test can compare the whole sequence.
// Latitudes are cut to whole degrees and the status is written as its enum's integer value, so a
// fix at 12 after one at 11 reads "fix 12 after 11".
struct Recording : LocationManagerDelegate {
    std::vector<std::string> events;
    void didUpdateToLocation(LocationManager&, const Location& now, const std::optional<Location>& old) override {
        events.push_back("fix " + std::to_string(static_cast<int>(now.coordinate.latitude)) +
                         (old ? " after " + std::to_string(static_cast<int>(old->coordinate.latitude)) : ""));
    }
    void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus s) override {
        events.push_back("status " + std::to_string(static_cast<int>(s)));
    }
    void didStartMonitoringForRegion(LocationManager&, const CircularRegion& r) override {
        events.push_back("started " + r.identifier);
    }
    void didEnterRegion(LocationManager&, const CircularRegion& r) override {
        events.push_back("enter " + r.identifier);
    }
    void didExitRegion(LocationManager&, const CircularRegion& r) override { events.push_back("exit " + r.identifier); }
};

using LocationServices = Services;

TEST_F(LocationServices, FixesReachOnlyUpdatingManagersOnceAllowed) {
    auto& sim = LocationSimulator::current();
    auto delegate = std::make_shared<Recording>();
    auto updating = LocationManager::create();
    auto idle = LocationManager::create();
    updating->setDelegate(delegate);
    idle->setDelegate(delegate);
    updating->startUpdatingLocation();

    sim.deliverFix(10, 0);  // not determined yet on this system
    EXPECT_TRUE(delegate->events.empty());

    updating->requestWhenInUseAuthorization();
    EXPECT_EQ(sim.status(), AuthorizationStatus::AuthorizedWhenInUse);
    // The authorization change reaches delegates only when the run loop turns, and two status
    // entries reach the shared delegate. The idle manager never started updating, so each fix is
    // recorded once, and the fix after services are disabled is dropped.
    env_->runLoop().runUntilIdle();
    sim.deliverFix(11, 0);
    sim.deliverFix(12, 0);
    sim.setServicesEnabled(false);
    sim.deliverFix(13, 0);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"status 4", "status 4", "fix 11", "fix 12 after 11"}));
    EXPECT_EQ(sim.authorizationRequests(), std::vector<std::string>{"whenInUse"});
}

TEST_F(LocationServices, RefusedRequestDeliversNothing) {
    auto& sim = LocationSimulator::current();
    // setAnswer sets what the simulated user replies; with Denied, starting updates afterwards
    // still leaves the manager with no location.
    sim.setAnswer(AuthorizationStatus::Denied);
    auto m = LocationManager::create();
    auto delegate = std::make_shared<Recording>();
    m->setDelegate(delegate);
    m->requestAlwaysAuthorization();
    m->startUpdatingLocation();
    sim.deliverFix(1, 1);
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Denied);
    EXPECT_FALSE(m->location().has_value());
}

class OlderSystem : public Services {
protected:
    OlderSystem() : Services("iphone4") {}
};

TEST_F(OlderSystem, StartingUpdatesAsksTheUserAndRequestsAreNotOffered) {
    auto m = LocationManager::create();
    // On this profile the manager does not offer authorization requests, so the request is not
    // recorded, and startUpdatingLocation alone is enough for a fix to arrive.
    EXPECT_FALSE(m->respondsToAuthorizationRequests());
    m->requestAlwaysAuthorization();
    EXPECT_TRUE(m->authorizationRequests().empty());
    m->startUpdatingLocation();
    LocationSimulator::current().deliverFix(3, 4);
    ASSERT_TRUE(m->location());
    EXPECT_EQ(m->location()->coordinate, (Coordinate{3, 4}));
}

TEST_F(LocationServices, RegionsAreSharedReportedStartedAndEnteredAndLeft) {
    auto& sim = LocationSimulator::current();
    sim.setStatus(AuthorizationStatus::AuthorizedAlways);
    auto a = LocationManager::create();
    auto b = LocationManager::create();
    auto delegate = std::make_shared<Recording>();
    a->setDelegate(delegate);
    env_->runLoop().runUntilIdle();
    // Regions are kept by the simulator, not per manager, so b sees what a started; a second start
    // with the same identifier replaces the first and leaves radius 500.
    a->startMonitoringForRegion({"0", {48.0, 2.0}, 1000});
    a->startMonitoringForRegion({"0", {48.0, 2.0}, 500});  // same identifier: replaced
    EXPECT_EQ(b->monitoredRegions().size(), 1u);
    EXPECT_EQ(b->monitoredRegions()[0].radius, 500);
    EXPECT_TRUE(delegate->events.empty());  // reported on the next turn
    env_->runLoop().runUntilIdle();
    // Each start is reported, including the replacing one, which is why there are two entries.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"started 0", "started 0"}));
    delegate->events.clear();

    sim.deliverFix(10, 10);       // outside: the first answer is no event
    sim.deliverFix(48.001, 2.0);  // about 111 m from the centre
    sim.deliverFix(48.001, 2.0);  // still inside
    sim.deliverFix(48.01, 2.0);   // about 1.1 km away
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"enter 0", "exit 0"}));
    // Stopping matches by identifier alone: the empty centre and zero radius still remove region
    // "0", and a, which started it, then sees an empty list.
    b->stopMonitoringForRegion({"0", {}, 0});
    EXPECT_TRUE(a->monitoredRegions().empty());
}

// The monitored list keeps the order regions were first started in through
// replacements and stops; a region is looked up as it is; entries and exits
// after the list moved up go to the regions they are of.
TEST_F(LocationServices, MonitoredRegionsKeepTheirOrderAndAreLookedUpAsTheyAre) {
    auto& sim = LocationSimulator::current();
    sim.setStatus(AuthorizationStatus::AuthorizedAlways);
    auto m = LocationManager::create();
    auto delegate = std::make_shared<Recording>();
    m->setDelegate(delegate);
    const CircularRegion a{"a", {10, 10}, 100}, b{"b", {20, 20}, 100}, c{"c", {30, 30}, 100};
    CircularRegion wider = a;
    wider.radius = 500;
    for (const auto& r : {a, b, c, wider}) m->startMonitoringForRegion(r);  // the last replaces a where it stands
    m->stopMonitoringForRegion(b);
    m->startMonitoringForRegion(b);  // again: after the others
    EXPECT_EQ(sim.monitoredRegions(), (std::vector<CircularRegion>{wider, c, b}));
    EXPECT_TRUE(m->monitorsRegion(wider));
    EXPECT_TRUE(m->monitorsRegion(b));
    // monitorsRegion compares the whole region, so a with its old radius of 100 no longer matches,
    // and "d" fails on its identifier even though it has wider's centre and radius.
    EXPECT_FALSE(m->monitorsRegion(a)) << "not as it was";
    EXPECT_FALSE(m->monitorsRegion({"d", {10, 10}, 500}));
    env_->runLoop().runUntilIdle();
    delegate->events.clear();
    sim.deliverFix(30, 30);
    sim.deliverFix(20, 20);
    // The fix at (30,30) lies inside c only. The next fix at (20,20) leaves c and enters b, which
    // shows that events still go to the right region after b moved to the end.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"enter c", "exit c", "enter b"}));
}

// 6371 km × π / 180 ≈ 111195 m per degree, so the first check holds within 1 m for a spherical
// formula; the second pair is checked within 2 km of 5574.8 km.
TEST(Distance, GreatCircleBetweenTwoKnownPoints) {
    // One degree of latitude is about 111.2 km on a sphere of radius 6371 km.
    EXPECT_NEAR(distanceInMeters({0, 0}, {1, 0}), 111195, 1);
    EXPECT_NEAR(distanceInMeters({51.5007, -0.1246}, {40.6892, -74.0445}), 5574800, 2000);
}

// ---- keychain ----

using KeychainStore = Services;

// Passwords are keyed by service and account together, so the same account under "Other" finds
// nothing. The mode mask 0777 keeps only the permission bits, which must be owner read and write.
TEST_F(KeychainStore, KeepsPasswordsInAFileOnlyItsOwnerMayRead) {
    auto& k = Keychain::shared();
    EXPECT_FALSE(k.passwordForService("App", "incoding"));
    ASSERT_TRUE(k.setPassword("secret-1", "App", "incoding"));
    ASSERT_TRUE(k.setPassword("other", "App", "second"));
    EXPECT_EQ(k.passwordForService("App", "incoding"), "secret-1");
    EXPECT_EQ(k.passwordForService("App", "second"), "other");
    EXPECT_FALSE(k.passwordForService("Other", "incoding"));
    struct stat st {};
    ASSERT_EQ(::stat(k.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(k.deletePassword("App", "second"));
    EXPECT_FALSE(k.passwordForService("App", "second"));
}

TEST_F(KeychainStore, UnavailableOrDamagedStoreFailsWithoutLosingAnything) {
    auto& k = Keychain::shared();
    ASSERT_TRUE(k.setPassword("kept", "App", "incoding"));
    // While the store is unavailable, reads fail and fill the optional error text, and writes
    // fail; making it available again shows the stored password was untouched.
    k.setAvailable(false);
    std::string error;
    EXPECT_FALSE(k.passwordForService("App", "incoding", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(k.setPassword("new", "App", "incoding"));
    k.setAvailable(true);
    EXPECT_EQ(k.passwordForService("App", "incoding"), "kept");

    // A file that is not valid JSON makes both reads and writes fail, and the failed write leaves
    // the damaged file exactly as it was.
    tovimar::test::writeFile(k.file(), "{not json");
    EXPECT_FALSE(k.passwordForService("App", "incoding"));
    EXPECT_FALSE(k.setPassword("x", "App", "incoding"));
    EXPECT_EQ(tovimar::test::readFileOrEmpty(k.file()), "{not json");
}

// ---- backup marks and the cross-app identifier ----

using SandboxServices = Services;

TEST_F(SandboxServices, BackupMarksOnlyForItemsInsideTheSandbox) {
    auto docs = Sandbox::current().documents();
    // Only existing items inside the sandbox can be marked: a missing file, the bundle and a path
    // climbing out through ".." all fail. Marks are per item, so marking Documents leaves Caches
    // unmarked.
    EXPECT_FALSE(isExcludedFromBackup(docs));
    std::string error;
    EXPECT_TRUE(setExcludedFromBackup(docs, true, &error)) << error;
    EXPECT_TRUE(isExcludedFromBackup(docs));
    EXPECT_FALSE(isExcludedFromBackup(Sandbox::current().caches()));
    EXPECT_FALSE(setExcludedFromBackup(docs / "missing", true, &error));
    EXPECT_FALSE(setExcludedFromBackup(bundle_.path(), true, &error));
    EXPECT_FALSE(setExcludedFromBackup(docs / ".." / ".." / "..", true, &error));
    EXPECT_TRUE(setExcludedFromBackup(docs, false));
    EXPECT_FALSE(isExcludedFromBackup(docs));
}

TEST_F(SandboxServices, BackupMarksReachTheirFileOnceAtTheEndOfTheTurnAndStayAfterARelaunch) {
    auto marksFile = Sandbox::current().library() / "backup-exclusions.json";
    ASSERT_TRUE(setExcludedFromBackup(Sandbox::current().documents(), true));
    ASSERT_TRUE(setExcludedFromBackup(Sandbox::current().caches(), true));
    ASSERT_TRUE(setExcludedFromBackup(Sandbox::current().caches(), false));
    ASSERT_TRUE(setExcludedFromBackup(Sandbox::current().tmp(), true));
    // Marks are held in memory during the turn. The file appears only after the run loop goes idle
    // and holds the names still marked, so Caches, which was marked and then cleared, is absent.
    EXPECT_FALSE(std::filesystem::exists(marksFile));
    env_->runLoop().runUntilIdle();
    EXPECT_EQ(tovimar::test::readFileOrEmpty(marksFile), R"(["Documents","tmp"])");
    struct stat st {};
    ASSERT_EQ(::stat(marksFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A mark set in the last turn before the app ends is written as it closes.
    ASSERT_TRUE(setExcludedFromBackup(Sandbox::current().caches(), true));
    env_.reset();
    EnvironmentOptions o;
    o.home = home_.path();
    o.bundle = bundle_.path();
    env_ = std::make_unique<Environment>(o);
    // The new environment over the same home reads both marks back, while Library, never marked,
    // stays unmarked.
    EXPECT_TRUE(isExcludedFromBackup(Sandbox::current().documents()));
    EXPECT_TRUE(isExcludedFromBackup(Sandbox::current().caches()));
    EXPECT_FALSE(isExcludedFromBackup(Sandbox::current().library()));
}

TEST_F(SandboxServices, CrossAppIdentifierIsTheDevicesAndCanBeSet) {
    std::string id = CrossAppIdentifier::shared().value();
    // The checks fix only the length and the first hyphen, not the full layout of the identifier.
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    CrossAppIdentifier::shared().setValue("0A0B0C0D-0000-4000-8000-000000000001");
    EXPECT_EQ(CrossAppIdentifier::shared().value(), "0A0B0C0D-0000-4000-8000-000000000001");
    // Another launch on the same device reads the device's own again.
    env_.reset();
    EnvironmentOptions o;
    o.home = home_.path();
    o.bundle = bundle_.path();
    env_ = std::make_unique<Environment>(o);
    EXPECT_EQ(CrossAppIdentifier::shared().value(), id);
}

// ---- the analytics client ----

TEST_F(Services, AnalyticsHasNoDefaultTrackerUntilOneIsMade) {
    // Trackers are created on first request by tracking id; the first one created becomes the
    // default and stays the default when a second is made.
    auto& analytics = Analytics::sharedInstance();
    EXPECT_EQ(analytics.defaultTracker(), nullptr);
    auto first = analytics.trackerWithTrackingId("UA-1");
    auto second = analytics.trackerWithTrackingId("UA-2");
    EXPECT_EQ(analytics.defaultTracker(), first);
    // The same id gives the same tracker, with its fields kept.
    first->set(analytics_field::AppVersion, "1.0");
    EXPECT_EQ(analytics.trackerWithTrackingId("UA-1"), first);
    EXPECT_EQ(analytics.trackerWithTrackingId("UA-1")->get(analytics_field::AppVersion), "1.0");
    EXPECT_EQ(second->get(analytics_field::AppVersion), std::nullopt);
    EXPECT_EQ(analytics.trackerCount(), 2u);
}

TEST_F(Services, AnalyticsHitsCarryTheTrackersFieldsUnderTheirOwn) {
    auto& analytics = Analytics::sharedInstance();
    auto tracker = analytics.trackerWithTrackingId("UA-7");
    // Fields set on the tracker are copied into each hit, but a field the hit carries itself wins:
    // ScreenName "Before" gives way to "HomeScreen", while SampleRate comes from the tracker.
    tracker->set(analytics_field::SampleRate, "50.0");
    tracker->set(analytics_field::ScreenName, "Before");
    tracker->send(screenViewHit("HomeScreen"));
    tracker->send({{analytics_field::HitType, "event"}});
    ASSERT_EQ(analytics.hits().size(), 2u);
    const AnalyticsHit& hit = analytics.hits()[0];
    EXPECT_EQ(hit.trackingId, "UA-7");
    EXPECT_EQ(hit.field(analytics_field::SampleRate), "50.0");
    EXPECT_EQ(hit.field(analytics_field::ScreenName), "HomeScreen");
    // screenViews lists only screen-view hits, so the event hit is absent; the recorder gets one
    // line per hit, with the tracking id in parentheses.
    EXPECT_EQ(analytics.screenViews(), std::vector<std::string>{"HomeScreen"});
    EXPECT_EQ(Recorder::current().texts("analytics"),
              (std::vector<std::string>{"screenview HomeScreen (UA-7)", "event (UA-7)"}));
}

TEST_F(Services, AnalyticsStateBelongsToOneRunningApp) {
    Analytics::sharedInstance().trackerWithTrackingId("UA-1")->send(screenViewHit("A"));
    env_.reset();
    EnvironmentOptions o;
    o.home = home_.path();
    o.bundle = bundle_.path();
    env_ = std::make_unique<Environment>(o);
    // A new Environment starts with no hits and no default tracker, even over the same
    // directories.
    EXPECT_TRUE(Analytics::sharedInstance().hits().empty());
    EXPECT_EQ(Analytics::sharedInstance().defaultTracker(), nullptr);
}

}  // namespace
