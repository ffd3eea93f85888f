// The places map through its commands: the three modes, the pin lists, the
// fit and final region, the share button, the layout, pin taps and their page
// calls, the values the reused screen carries from one opening to the next,
// and the directions commands. What each command hands a screen is checked
// on the parses alone (tests/router/MapLaunchTest.cpp).

#include <gtest/gtest.h>

#include "MapsTestSupport.h"
#include "app/MainViewController.h"
#include "common/SingletonClass.h"
#include "host/Host.h"
#include "maps/DirectionMap/directionViewController.h"
#include "maps/MapClasses/currentLocationViewController.h"
#include "maps/OpenMapViewController.h"
#include "platform/services/Device.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Window.h"
#include "router/RouterState.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;

currentLocationViewController& placesMap(TestApp& t) {
    return *t.mainScreen().routerState().kept<currentLocationViewController>();
}

std::shared_ptr<ui::MapView> pinMap() { return SingletonClass::singleton().mapViewDir(); }

// The pins of the pin map, in the order they were placed.
std::vector<std::shared_ptr<MyAnnotation>> placedPins() {
    std::vector<std::shared_ptr<MyAnnotation>> pins;
    for (const auto& a : pinMap()->annotations())
        if (auto pin = std::dynamic_pointer_cast<MyAnnotation>(a)) pins.push_back(pin);
    return pins;
}

// Whether the places map shows a view whose dump line holds `text`.
bool shows(TestApp& t, const std::string& text) {
    return ui::dumpView(*placesMap(t).view()).find(text) != std::string::npos;
}

TEST(PlacesMap, CountChoosesTheMode) {
    struct Case {
        std::string field;
        bool pins;  // a pin map (pin-list mode) rather than the route map view
    };
    LoopbackServer server;  // the route request of single-place mode
    const Case cases[] = {
        {"-3", false},
        {"-2", false},
        {"0", true},
        {"7", true},
        // Past the 32-bit range the mode is held at its end, never wrapped
        // round to directory mode (-1) or another mode.
        {"4294967295", true},
        {"-4294967297", false},
    };
    for (const Case& c : cases) {
        TestApp t(mapsApp(&server));
        ASSERT_FALSE(t.navigate("maplocationdir:10$,$20$,$0$,$A$,$App$,$" + c.field));
        t.runUntilIdle();
        EXPECT_EQ(pinMap() != nullptr, c.pins) << c.field;
        EXPECT_EQ(shows(t, "RouteMapView"), !c.pins) << c.field;
    }
}

TEST(PlacesMap, PinListModeIndexesPinsInOrderAndFitsThem) {
    TestApp t(mapsApp());
    t.navigate("maplocationdir:10,20,30$,$5,15,25$,$5,9,12$,$One,Main%20St%40%40%40%23%23%23%205%2523,Three$,$App$,$0");
    t.runUntilIdle();
    auto map = pinMap();
    ASSERT_TRUE(map);
    const auto pins = placedPins();
    ASSERT_EQ(pins.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(pins[i]->index, i);
    EXPECT_EQ(pins[1]->title(), "Main St, 5#");
    const auto& region = map->region();
    EXPECT_NEAR(region.center.longitude, 15, 1e-6);
    EXPECT_NEAR(region.span.longitudeDelta, 20, 1e-6) << "the rectangle spans the three pins";
    // A tap on a pin's callout button closes the map and tells the page nothing.
    ASSERT_TRUE(map->tapPin(0));
    t.clearEvents();
    ASSERT_TRUE(map->tapCallout(0));
    t.runUntilIdle();
    EXPECT_TRUE(screenPageCalls(t).empty());
    EXPECT_EQ(t.topScreen(), &t.mainScreen()) << "dismissed";
}

TEST(PlacesMap, PinListStopsAtTheShortestListAndNoPinsKeepTheRegion) {
    TestApp t(mapsApp());
    t.navigate("maplocationdir:10,20$,$5$,$1,2,3$,$A,B,C$,$App$,$0");
    t.runUntilIdle();
    EXPECT_EQ(placedPins().size(), 1u) << "one longitude: one pin";
    placesMap(t).backButtonClicked();
    t.runUntilIdle();
    t.navigate("maplocationdir:%FF$,$5$,$1$,$A$,$App$,$0");
    t.runUntilIdle();
    EXPECT_TRUE(placedPins().empty());
    EXPECT_EQ(pinMap()->regionChanges(), 0) << "no pins leave the map's region alone";
}

TEST(PlacesMap, DirectoryModeStopsAtTheFirstMissingEntry) {
    TestApp t(mapsApp());
    t.navigate("multiplemaplocationdir:10,20$,$5,15,25$,$1,2,3$,$A,B,C$,$App");
    t.runUntilIdle();
    EXPECT_EQ(placedPins().size(), 2u);
    EXPECT_TRUE(alertTitles(t).empty());
    EXPECT_EQ(pinMap()->region().center, (platform::Coordinate{20, 15})) << "no fit and no final region after the stop";
}

TEST(PlacesMap, DirectoryModeWithMoreLatitudesThanLongitudesStillChecksAndFits) {
    struct Case {
        const char* longitudes;
        double centerLongitude;  // of the fitted rectangle
        double longitudeSpan;
        bool alert;  // "Location not found.." for an empty first longitude
    };
    const Case cases[] = {{"5,15", 10, 10, false}, {",15", 7.5, 15, true}};
    for (const auto& c : cases) {
        TestApp t(mapsApp());
        t.navigate(std::string("multiplemaplocationdir:10,20,30$,$") + c.longitudes + "$,$1,2,3$,$A,B,C$,$App");
        t.runUntilIdle();
        EXPECT_EQ(placedPins().size(), 2u) << c.longitudes;
        EXPECT_EQ(alertTitles(t), c.alert ? std::vector<std::string>{"Alert!"} : std::vector<std::string>{})
            << c.longitudes;
        const auto region = pinMap()->region();
        EXPECT_NEAR(region.center.longitude, c.centerLongitude, 1e-6) << c.longitudes << ": fitted";
        EXPECT_NEAR(region.span.longitudeDelta, c.longitudeSpan, 1e-6) << c.longitudes << ": no final region";
    }
}

TEST(PlacesMap, DirectoryModeEndsOnTheLastPlace) {
    TestApp t(mapsApp());
    t.navigate("multiplemaplocationdir:10,20,30$,$5,15,25$,$1,2,3$,$A,Main%20St%40%40%40%23%23%23%205%2523,C$,$App");
    t.runUntilIdle();
    auto map = pinMap();
    EXPECT_EQ(placedPins()[1]->title(), "Main St, 5#");
    EXPECT_EQ(map->region().center, (platform::Coordinate{30, 25}));
    EXPECT_EQ(map->region().span.latitudeDelta, 0.4);
}

TEST(PlacesMap, EmptyFirstLongitudeShowsLocationNotFoundForASecond) {
    TestApp t(mapsApp());
    t.navigate("multiplemaplocationdir:10$,$$,$1$,$A$,$App");
    t.runUntilIdle();
    EXPECT_EQ(alertTitles(t), std::vector<std::string>{"Alert!"});
    t.advance(1.0);
    EXPECT_TRUE(alertTitles(t).empty());
}

TEST(PlacesMap, TappingACalloutReportsThePinEscaped) {
    TestApp t(mapsApp());
    t.navigate("multiplemaplocationdir:40.5$,$-74.25$,$1$,$Joe%27s%27)%3Balert(1)%3B%2F%2F$,$App");
    t.runUntilIdle();
    auto map = pinMap();
    ASSERT_TRUE(map->tapPin(0));
    t.clearEvents();
    ASSERT_TRUE(map->tapCallout(0));
    t.runUntilIdle();
    auto calls = t.pageCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "directionAddressEvents('','Joe\\'s\\');alert(1);//','40.500000','-74.250000')");
    EXPECT_EQ(t.topScreen(), &t.mainScreen()) << "dismissed";
}

TEST(PlacesMap, FromDirectoryTheDetailButtonOpensTheEntry) {
    TestApp t(mapsApp());
    t.navigate("multiplemaplocationdir:1$,$2$,$0$,$Cafe$,$App$,$x$,$isFromDirectory");
    t.runUntilIdle();
    auto map = pinMap();
    map->tapPin(0);
    t.clearEvents();
    map->tapCallout(0);
    t.runUntilIdle();
    ASSERT_FALSE(t.pageCalls().empty());
    EXPECT_EQ(
        t.pageCalls()[0],
        "createServiceDetailFromMap(1,sessionStorage.getItem(\"servicePageIndex\"),0,'locationMap','false','Cafe');");
    // The screen keeps mode 1: a later pin list without a mode field is pin-list mode.
    t.navigate("maplocationdir:1$,$2$,$0$,$Cafe$,$App");
    t.runUntilIdle();
    ASSERT_TRUE(pinMap());
    EXPECT_EQ(pinMap()->annotations().size(), 1u);
    EXPECT_NE(pinMap()->region().span.latitudeDelta, 0.4) << "fitted to the pin, not directory mode's final region";
    placesMap(t).backButtonClicked();
    t.runUntilIdle();
    // The origin is kept without a seventh field: the detail button opens the entry again.
    t.navigate("multiplemaplocationdir:1$,$2$,$0$,$Bar$,$App");
    t.runUntilIdle();
    pinMap()->tapPin(0);
    t.clearEvents();
    pinMap()->tapCallout(0);
    t.runUntilIdle();
    EXPECT_EQ(screenPageCalls(t), std::vector<std::string>{"createServiceDetailFromMap(1,sessionStorage.getItem("
                                                           "\"servicePageIndex\"),0,'locationMap','false','Bar');"});
}

TEST(PlacesMap, SinglePlaceSharesAnEscapedLinkAndShowsShareOnlyForTools) {
    LoopbackServer server;
    TestApp t(mapsApp(&server));
    t.navigate("maplocation:48.85,2.35,My%20App,Caf%C3%A9%2C%20Paris,FromTools");
    t.runUntilIdle();
    auto& screen = placesMap(t);
    EXPECT_TRUE(shows(t, "red pin 48.850000,2.350000 title=\"Café, Paris\"")) << "%2C reaches the address";
    EXPECT_EQ(screen.shareLink(), "http://sysmaps.test/?q=48.85,2.35&sll=48.85,2.35");
    EXPECT_TRUE(shows(t, "Button (335, 0, 40, 40) action=OpenShareActivity"));
    EXPECT_TRUE(shows(t, "Label (0, 0, 375, 35) \"My App\""));
    screen.backButtonClicked();
    t.runUntilIdle();
    t.navigate("maplocation:1,2,App");
    t.runUntilIdle();
    EXPECT_TRUE(shows(t, "title=\"Current Location\""));
    EXPECT_FALSE(shows(t, "action=OpenShareActivity"));
}

TEST(PlacesMap, EachBuildTakesAwayTheLastOne) {
    TestApp t(mapsApp());
    t.navigate("maplocationdir:1$,$2$,$0$,$A$,$App$,$0");
    t.runUntilIdle();
    auto& screen = placesMap(t);
    const auto before = screen.view()->subviews().size();
    screen.backButtonClicked();
    t.runUntilIdle();
    t.navigate("maplocationdir:1$,$2$,$0$,$A$,$App");
    t.runUntilIdle();
    EXPECT_EQ(screen.view()->subviews().size(), before);
}

// The router keeps the places map to open it again, but only one that came
// up: a map command refused under a screen over the main screen (a notice's
// detail screen) keeps none, and the same command then opens its map.
TEST(PlacesMap, AMapCommandRefusedUnderAScreenKeepsNoMap) {
    TestApp t(mapsApp());
    auto cover = std::make_shared<ui::ViewController>();
    t.mainScreen().presentViewController(cover, false);
    t.runUntilIdle();
    t.navigate("maplocationdir:1$,$2$,$0$,$A$,$App$,$0");
    t.runUntilIdle();
    EXPECT_FALSE(t.mainScreen().routerState().kept<currentLocationViewController>()) << "refused, nothing is kept";
    EXPECT_EQ(t.mainScreen().routerState().describeKept(), "login available: no\n");

    cover->dismissViewController(false);
    t.runUntilIdle();
    t.navigate("maplocationdir:1$,$2$,$0$,$A$,$App$,$0");
    t.runUntilIdle();
    auto kept = t.mainScreen().routerState().kept<currentLocationViewController>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(t.mainScreen().presentedViewController().get(), kept.get()) << "the kept map is the one shown";
}

TEST(PlacesMap, LandscapeOnSystemEightSwapsWidthAndHeight) {
    TestApp t(mapsApp());
    platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
    t.navigate("maplocationdir:1$,$2$,$0$,$A$,$App$,$0");
    t.runUntilIdle();
    const ui::Rect screen = ui::Screen::mainBounds();
    EXPECT_EQ(pinMap()->frame().width(), screen.height());
}

TEST(DirectionCommands, ThirdPartyOpensTheMapsAppOrTheSystemMaps) {
    TestApp t(mapsApp());
    const std::string url = "directionmapsthirdparty:maps?q=Here&&x&&1.5&&2.5&&3.5&&4.5&z=1&&App";
    t.application().addOpenableScheme("comgooglemaps");
    t.navigate(url);
    t.application().removeOpenableScheme("comgooglemaps");
    t.navigate(url);
    EXPECT_EQ(t.openedURLs(), (std::vector<std::string>{"comgooglemaps://?saddr=1.5,2.5&daddr=3.5,4.5%26z%3D1",
                                                        "http://sysmaps.test/?saddr=1.5,2.5&daddr=3.5,4.5%26z%3D1"}));
    EXPECT_EQ(t.mainScreen().routerState().route().destLong, "4.5&z=1");
}

TEST(DirectionCommands, DirectionsScreenShowsTheMapOfTheAddressAfterQ) {
    TestApp t(mapsApp());
    t.navigate("directionmaps:maps?q=12%20Main%20Street&&x&&1&&2&&3&&4&&My%20Shop");
    t.runUntilIdle();
    auto* screen = dynamic_cast<directionViewController*>(t.topScreen());
    ASSERT_TRUE(screen);
    auto* web = host::findTopmost<ui::WebView>(*screen->view());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->request().urlString, "http://maps.test/?q=12%20Main%20Street&t=m&z=15");
}

TEST(DirectionScreen, MapLinkKeepsTheAddressWhole) {
    struct Case {
        const char* address;
        const char* lat;
        const char* lon;
        const char* link;
    };
    const Case cases[] = {
        {"12%20Main%20Street", "", "", "http://maps.test/?q=12%20Main%20Street&t=m&z=15"},
        {"A@@@###B", "", "", "http://maps.test/?q=A%2CB&t=m&z=15"},
        {"A@@@%23%23%23B", "", "", "http://maps.test/?q=A%2CB&t=m&z=15"},
        {"A%40%40%40%23%23%23B%20C@@@###D", "", "", "http://maps.test/?q=A%2CB%20C%2CD&t=m&z=15"},
        {"bad%zz@@@###B", "", "", "http://maps.test/?q=bad%25zz%2CB&t=m&z=15"},
        {"Unit%20%235", "", "", "http://maps.test/?q=Unit%20%235&t=m&z=15"},
        {"x", "  ", "1", "http://maps.test/?q=x&t=m&z=15"},
        {"x", "40.7", "-74.0", "http://maps.test/?q=40.7,-74.0&t=m&z=15"},
        {"bad%zz", "", "", "http://maps.test/?q=bad%25zz&t=m&z=15"},
    };
    TestApp t(mapsApp());
    for (const auto& c : cases)
        EXPECT_EQ(directionViewController::makeMapLink(c.address, c.lat, c.lon), c.link) << c.address;
}

// The web map's loading box: a load cut short by a newer one (the cancelled
// error) leaves it to the newer load; any other failure takes it away.
TEST(WebMapScreen, TheLoadingBoxStaysForALoadCutShortAndGoesOnAFailure) {
    TestApp t;
    auto map = std::make_shared<OpenMapViewController>(
        OpenMapViewController::Launch{.dirLat = "48.85", .dirLong = "2.35", .dirAdd = "", .appName = "App"});
    auto* web = host::findTopmost<ui::WebView>(*map->view());  // built; its load waits on the run loop
    ASSERT_TRUE(web);
    const auto spinner = [&] { return host::findTopmost<ui::ActivityIndicatorView>(*web); };
    map->webViewDidStartLoad(*web);
    map->webViewDidFailLoadWithError(*web, ui::Error{"", ui::url_error::Cancelled, "cancelled", ""});
    auto* shown = spinner();
    ASSERT_TRUE(shown) << "the box is still over the web view";
    EXPECT_TRUE(shown->isAnimating());
    map->webViewDidFailLoadWithError(*web, ui::Error{"", ui::url_error::TimedOut, "timed out", ""});
    EXPECT_FALSE(spinner()) << "the box is gone";
    EXPECT_FALSE(shown->isAnimating());
}

}  // namespace
}  // namespace tovimar::test
