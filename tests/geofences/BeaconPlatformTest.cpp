// The platform pieces the beacons and fences stand on: UUID texts, fixed date
// patterns with the weekday, beacon regions monitored and ranged by the
// location simulator, and monitored regions kept in the sandbox.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/Environment.h"
#include "platform/services/Device.h"
#include "platform/services/Location.h"
#include "platform/text/Calendar.h"
#include "platform/text/Locale.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

using namespace platform;

TEST(UuidText, ParsedInEitherCaseAndWrittenInUpperCase) {
    auto uuid = Uuid::parse("e2c56db5-dffb-48d2-b060-d0f5a71096e0");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->uuidString(), "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0");
    EXPECT_EQ(Uuid::parse("E2C56DB5-DFFB-48D2-B060-D0F5A71096E0"), uuid);
    for (const char* bad : {"", "E2C56DB5DFFB48D2B060D0F5A71096E0", "E2C56DB5-DFFB-48D2-B060-D0F5A71096E",
                            "E2C56DB5-DFFB-48D2-B060-D0F5A71096E00", "G2C56DB5-DFFB-48D2-B060-D0F5A71096E0",
                            "E2C56DB5+DFFB-48D2-B060-D0F5A71096E0"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(DatePatterns, FormatAndParseInTheDevicesTimeZone) {
    ScratchEnvironment scratch;
    Device::current().setTimeZone("Europe/Berlin");
    const double mondayTen = 1797242400;  // 2026-12-14 10:00:00 UTC, a Monday
    auto text = formatDateWithPattern(mondayTen, "yyyy-MM-dd'T'HH:mm:ssZZZZZ");
    EXPECT_EQ(text, "2026-12-14T11:00:00+01:00");
    EXPECT_EQ(dateFromStringWithPattern(text, "yyyy-MM-dd'T'HH:mm:ssZZZZZ"), mondayTen);
    EXPECT_EQ(dateFromStringWithPattern("2026-12-14T10:00:05Z", "yyyy-MM-dd'T'HH:mm:ssZZZZZ"), 1797242405.0);
    EXPECT_EQ(dateFromStringWithPattern("2026-12-14 11:00:00", "yyyy-MM-dd HH:mm:ss"), mondayTen);
    EXPECT_EQ(formatDateWithPattern(mondayTen, "dd-MM-yyyy HH:mm:ss"), "14-12-2026 11:00:00");
    // With the names of the device's locale.
    for (const auto& [locale, expected] :
         {std::pair{"de_DE", "Mo.,14 Dez. 2026 11:00"}, std::pair{"en_US", "Mon,14 Dec 2026 11:00"}}) {
        Device::current().setLocaleIdentifier(locale);
        EXPECT_EQ(formatDateInLocale(mondayTen, "E,dd MMM yyyy HH:mm"), expected) << locale;
    }
    EXPECT_EQ(weekday(mondayTen), 2);  // Monday
    EXPECT_EQ(weekday(mondayTen - 86400), 1);  // Sunday
    for (const char* bad : {"", "2026-12-14", "2026-12-14 11:00:00 extra", "yesterday", "2026-13-01 00:00:00"})
        EXPECT_FALSE(dateFromStringWithPattern(bad, "yyyy-MM-dd HH:mm:ss")) << bad;
}

class Recording : public LocationManagerDelegate {
public:
    std::vector<std::string> events;
    void didStartMonitoringForBeaconRegion(LocationManager&, const BeaconRegion& r) override {
        events.push_back("start " + r.identifier);
    }
    void didEnterBeaconRegion(LocationManager&, const BeaconRegion& r) override {
        events.push_back("enter " + r.identifier);
    }
    void didExitBeaconRegion(LocationManager&, const BeaconRegion& r) override {
        events.push_back("exit " + r.identifier);
    }
    void didRangeBeacons(LocationManager&, const std::vector<Beacon>& beacons, const BeaconRegion& r) override {
        std::string line = "range " + r.identifier + ":";
        for (const auto& b : beacons) line += " " + std::to_string(b.major) + "." + std::to_string(b.minor);
        events.push_back(line);
    }
};

TEST(BeaconRegions, EntryExitAndRangingInReportOrder) {
    ScratchEnvironment scratch;
    auto& sim = LocationSimulator::current();
    sim.setStatus(AuthorizationStatus::AuthorizedAlways);
    auto a = LocationManager::create();
    auto b = LocationManager::create();
    auto da = std::make_shared<Recording>();
    auto db = std::make_shared<Recording>();
    a->setDelegate(da);
    b->setDelegate(db);
    BeaconRegion region;
    region.identifier = "shop";
    region.proximityUUID = *Uuid::parse("E2C56DB5-DFFB-48D2-B060-D0F5A71096E0");
    const Uuid other = *Uuid::parse("74278BDA-B644-4520-8F0C-720EAF059935");
    a->startMonitoringForBeaconRegion(region);
    a->startRangingBeaconsInRegion(region);
    scratch.loop().runUntilIdle();
    sim.deliverBeacons({{region.proximityUUID, 1, 2}, {other, 9, 9}, {region.proximityUUID, 3, 4}});
    sim.deliverBeacons({});
    EXPECT_EQ(da->events, (std::vector<std::string>{"start shop", "enter shop", "range shop: 1.2 3.4", "exit shop",
                                                    "range shop:"}));
    // Monitoring is the app's: the other manager hears entries and exits, not ranging.
    EXPECT_EQ(db->events, (std::vector<std::string>{"enter shop", "exit shop"}));
    a->stopRangingBeaconsInRegion(region);
    a->stopMonitoringForBeaconRegion(region);
    sim.deliverBeacons({{region.proximityUUID, 1, 2}});
    EXPECT_EQ(da->events.size(), 5u);
}

TEST(MonitoredRegions, KeptInTheSandboxForTheNextRun) {
    ScratchEnvironment first;
    auto home = first.home();
    {
        auto m = LocationManager::create();
        m->startMonitoringForRegion({"0", {40.0, -74.0}, 150});
        BeaconRegion shop;
        shop.identifier = "shop";
        shop.proximityUUID = *Uuid::parse("E2C56DB5-DFFB-48D2-B060-D0F5A71096E0");
        shop.major = 1;
        m->startMonitoringForBeaconRegion(shop);
        first.loop().runUntilIdle();
    }
    EnvironmentOptions options;
    options.home = home;
    options.bundle = first.bundle();
    first.end();
    Environment second(options);
    auto& sim = LocationSimulator::current();
    ASSERT_EQ(sim.monitoredRegions().size(), 1u);
    EXPECT_EQ(sim.monitoredRegions()[0], (CircularRegion{"0", {40.0, -74.0}, 150}));
    ASSERT_EQ(sim.monitoredBeaconRegions().size(), 1u);
    EXPECT_EQ(sim.monitoredBeaconRegions()[0].major, 1);
    EXPECT_FALSE(sim.monitoredBeaconRegions()[0].minor);
}

// An app started on a home whose monitored-region store holds `store`.
struct StartedOnStore {
    ScratchEnvironment first;
    std::unique_ptr<Environment> second;
    explicit StartedOnStore(const std::string& store) {
        EnvironmentOptions options;
        options.home = first.home();
        options.bundle = first.bundle();
        first.end();
        writeFile(options.home / "Library" / "MonitoredRegions.json", store);
        second = std::make_unique<Environment>(options);
    }
};

// A damaged store loses the entries it cannot read; the good ones stay and the
// app starts.
TEST(MonitoredRegions, DamagedStoreKeepsWhatItCanRead) {
    const std::string good = R"({"identifier":"ok","latitude":1,"longitude":2,"radius":50})";
    const std::string beacon = R"({"identifier":"b","uuid":"E2C56DB5-DFFB-48D2-B060-D0F5A71096E0")";
    struct Case {
        std::string store;
        std::size_t circles, beacons;
    };
    const Case cases[] = {
        {"not json", 0, 0},
        {R"(["circular"])", 0, 0},
        {R"({"circular":7,"beacon":"x"})", 0, 0},
        {R"({"circular":[{"radius":"x"},)" + good + "]}", 1, 0},
        {R"({"circular":[{"latitude":"1"},{"longitude":null},{"identifier":3},{"entry":"yes"},{"exit":1}]})", 0, 0},
        {R"({"circular":[5,"x",null,)" + good + "]}", 1, 0},
        {R"({"beacon":[{"uuid":7},{"uuid":"nope"},)" + beacon + R"(,"major":"1"},)" + beacon + R"(,"minor":1.5}]})", 0,
         0},
        {R"({"beacon":[)" + beacon + R"(,"major":99999999999},)" + beacon + R"(,"minor":-99999999999},)" + beacon +
             R"(,"entry":0}]})",
         0, 0},
        {R"({"beacon":[)" + beacon + R"(,"major":2,"minor":3}]})", 0, 1},
    };
    for (const auto& c : cases) {
        StartedOnStore started(c.store);
        auto& sim = LocationSimulator::current();
        EXPECT_EQ(sim.monitoredRegions().size(), c.circles) << c.store;
        EXPECT_EQ(sim.monitoredBeaconRegions().size(), c.beacons) << c.store;
        if (c.circles) {
            EXPECT_EQ(sim.monitoredRegions()[0], (CircularRegion{"ok", {1, 2}, 50})) << c.store;
        }
    }
}

// A store written otherwise may hold an identifier twice: both regions stay,
// in order; the first answers for the identifier, is the one a start replaces
// and the one a stop removes, after which the other answers.
TEST(MonitoredRegions, AStoreHoldingAnIdentifierTwiceKeepsBothAndTheFirstAnswers) {
    StartedOnStore started(R"({"circular":[{"identifier":"x","latitude":1,"longitude":2,"radius":50},)"
                           R"({"identifier":"y","latitude":3,"longitude":4,"radius":60},)"
                           R"({"identifier":"x","latitude":5,"longitude":6,"radius":70}]})");
    auto& sim = LocationSimulator::current();
    const CircularRegion first{"x", {1, 2}, 50}, y{"y", {3, 4}, 60}, second{"x", {5, 6}, 70}, replaced{"x", {7, 8}, 90};
    ASSERT_EQ(sim.monitoredRegions(), (std::vector<CircularRegion>{first, y, second}));
    auto m = LocationManager::create();
    EXPECT_TRUE(m->monitorsRegion(first));
    EXPECT_FALSE(m->monitorsRegion(second));
    m->startMonitoringForRegion(replaced);
    EXPECT_EQ(sim.monitoredRegions(), (std::vector<CircularRegion>{replaced, y, second}));
    m->stopMonitoringForRegion(replaced);
    EXPECT_EQ(sim.monitoredRegions(), (std::vector<CircularRegion>{y, second}));
    EXPECT_TRUE(m->monitorsRegion(second));
    EXPECT_TRUE(m->monitorsRegion(y));
}

}  // namespace
}  // namespace tovimar::test
