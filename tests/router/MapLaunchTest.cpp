// What the map commands hand their screens, from the command URL alone with no
// app launched: which field reaches which value, how each is decoded, the
// values a places-map command leaves to the reused screen, and the defaults
// of the short payloads.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "router/CommandUrls.h"
#include "router/MapCommands.h"

namespace tovimar::test {
namespace {

using PlacesLaunch = currentLocationViewController::Launch;

// What `parse` makes of `url` (none, and a test failure, when the URL is no command).
template <class Parse>
auto launchFrom(const std::string& url, Parse parse) -> decltype(parse(std::declval<const router::ParsedCommand&>())) {
    auto parsed = parsedCommand(url);
    if (!parsed) return std::nullopt;
    return parse(*parsed);
}

// The values a places-map launch sets, one "name=value" a value in the order
// of the Launch; a value the command leaves to the screen is not listed.
std::string described(const PlacesLaunch& launch) {
    std::string text;
    const auto add = [&](const char* name, const auto& value) {
        if (!value) return;
        if (!text.empty()) text += " ";
        text += std::string(name) + "=";
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, std::string>)
            text += *value;
        else
            text += std::to_string(*value);
    };
    add("count", launch.count);
    add("appName", launch.appName);
    add("lat", launch.latitudee_javascript);
    add("long", launch.longitudee_javascript);
    add("currentAddress", launch.currentAddress);
    add("share", launch.showValueLocationShare);
    add("dirLat", launch.dirLat);
    add("dirLong", launch.dirLong);
    add("dirIndex", launch.dirIndex);
    add("dirAdd", launch.dirAdd);
    add("isFrom", launch.isFrom);
    return text;
}

struct PlacesCase {
    const char* url;
    const char* launch;  // as `described` gives it
};

std::string placesLaunch(const std::string& url) {
    const std::string scheme = url.substr(0, url.find(':'));
    std::optional<PlacesLaunch> launch;
    if (scheme == "maplocation")
        launch = launchFrom(url, [](const router::ParsedCommand& parsed) {
            return router::maps::parseMapLocation(parsed, "<no address>", "<no flag>");
        });
    else if (scheme == "maplocationdir")
        launch = launchFrom(url, router::maps::parseMapLocationDir);
    else if (scheme == "multiplemaplocationdir")
        launch = launchFrom(url, router::maps::parseMultipleMapLocationDir);
    if (!launch) return "(none)";
    EXPECT_TRUE(launch->mainWebView.expired()) << url << ": the page web view is the handler's to add";
    return described(*launch);
}

TEST(MapLaunch, PlacesMapCommandsSetTheirValuesAndLeaveTheRestToTheScreen) {
    const PlacesCase cases[] = {
        // One place: mode -2; the app name and the place's name decoded ("%2C"
        // keeps a comma inside the name), the share flag as carried.
        {"maplocation:48.85,2.35,My%20App,Caf%C3%A9%2C%20Paris,FromTools",
         "count=-2 appName=My App lat=48.85 long=2.35 currentAddress=Café, Paris share=FromTools"},
        {"maplocation:48.85,2.35,App,Here,From%20Tools,extra",
         "count=-2 appName=App lat=48.85 long=2.35 currentAddress=Here share=From%20Tools"},
        // Without a name or a share flag, the texts the handler gives for them.
        {"maplocation:1,2,App", "count=-2 appName=App lat=1 long=2 currentAddress=<no address> share=<no flag>"},
        {"maplocation:1,2,App,Pier", "count=-2 appName=App lat=1 long=2 currentAddress=Pier share=<no flag>"},
        // Escapes that are not UTF-8 give empty texts.
        {"maplocation:1,2,%FF,%C3", "count=-2 appName= lat=1 long=2 currentAddress= share=<no flag>"},

        // A pin list: everything as carried; the mode only from a sixth field.
        {"maplocationdir:10,20$,$5,15$,$0,1$,$A%20B,C$,$My%20App",
         "appName=My%20App dirLat=10,20 dirLong=5,15 dirIndex=0,1 dirAdd=A%20B,C"},
        {"maplocationdir:1$,$2$,$0$,$A$,$App$,$7", "count=7 appName=App dirLat=1 dirLong=2 dirIndex=0 dirAdd=A"},
        {"maplocationdir:1$,$2$,$0$,$A$,$App$,$-3", "count=-3 appName=App dirLat=1 dirLong=2 dirIndex=0 dirAdd=A"},
        {"maplocationdir:1$,$2$,$0$,$A$,$App$,$x", "count=0 appName=App dirLat=1 dirLong=2 dirIndex=0 dirAdd=A"},
        // Past the 32-bit range the mode is held at its end, never wrapped round
        // to directory mode (-1) or another mode.
        {"maplocationdir:1$,$2$,$0$,$A$,$App$,$4294967295",
         "count=2147483647 appName=App dirLat=1 dirLong=2 dirIndex=0 dirAdd=A"},
        {"maplocationdir:1$,$2$,$0$,$A$,$App$,$-4294967297",
         "count=-2147483648 appName=App dirLat=1 dirLong=2 dirIndex=0 dirAdd=A"},

        // A directory pin list: mode -1; titles and app name decoded; the
        // list's origin only from a seventh field (field 5 is not read).
        {"multiplemaplocationdir:10,20$,$5,15$,$1,2$,$Main%20St%40%40%40%23%23%23%205%2523,B$,$My%20App",
         "count=-1 appName=My App dirLat=10,20 dirLong=5,15 dirIndex=1,2 dirAdd=Main St@@@### 5%23,B"},
        {"multiplemaplocationdir:1$,$2$,$0$,$Cafe$,$App$,$x",
         "count=-1 appName=App dirLat=1 dirLong=2 dirIndex=0 dirAdd=Cafe"},
        {"multiplemaplocationdir:1$,$2$,$0$,$Cafe$,$App$,$x$,$isFromDirectory",
         "count=-1 appName=App dirLat=1 dirLong=2 dirIndex=0 dirAdd=Cafe isFrom=isFromDirectory"},
        {"multiplemaplocationdir:1$,$2$,$0$,$%FF$,$%FF", "count=-1 appName= dirLat=1 dirLong=2 dirIndex=0 dirAdd="},
    };
    for (const auto& c : cases) EXPECT_EQ(placesLaunch(c.url), c.launch) << c.url;
}

TEST(MapLaunch, TheWebMapTakesFieldsZeroOneThreeAndFourAsCarried) {
    auto launch = launchFrom("maplocationdirmultiplemaps:48.85$,$2.35$,$unused$,$Mus%C3%A9e$,$My%20App",
                             router::maps::parseMapLocationDirMultipleMaps);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->dirLat, "48.85");
    EXPECT_EQ(launch->dirLong, "2.35");
    EXPECT_EQ(launch->dirAdd, "Mus%C3%A9e");
    EXPECT_EQ(launch->appName, "My%20App");
}

TEST(MapLaunch, TheRouteScreenTakesTheDestinationAndTitleAsCarried) {
    auto launch =
        launchFrom("directionlocation:40.7,-120.95,Harbour%20Guide,extra", router::maps::parseDirectionLocation);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->latitudee_javascript, "40.7");
    EXPECT_EQ(launch->longitudee_javascript, "-120.95");
    EXPECT_EQ(launch->appName, "Harbour%20Guide");
}

TEST(MapLaunch, TheDirectionsScreenGetsTheStartAndTheAddressAfterQ) {
    struct Case {
        const char* url;
        const char* address;
    };
    const Case cases[] = {
        {"directionmaps:maps?q=12%20Main%20Street&&x&&1&&2&&3&&4&&My%20Shop", "12%20Main%20Street"},
        // Up to a second "q=".
        {"directionmaps:maps?q=Pier&q=2&&x&&1&&2&&3&&4&&My%20Shop", "Pier&"},
        {"directionmaps:maps?q=&&x&&1&&2&&3&&4&&My%20Shop", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto launch = launchFrom(c.url, router::maps::parseDirectionMaps);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->currentLat, "1");
        EXPECT_EQ(launch->currentLong, "2");
        EXPECT_EQ(launch->annotationAddress, c.address);
        EXPECT_EQ(launch->appName, "My%20Shop");
        // The destination's coordinates stay with the router: the map shows the address.
        EXPECT_EQ(launch->annotationLat, "");
        EXPECT_EQ(launch->annotationLong, "");
    }
}

TEST(MapLaunch, TooFewFieldsGiveNoLaunch) {
    const router::ParsedCommand two{"1,2", {"1", "2"}};
    EXPECT_FALSE(router::maps::parseMapLocation(two, "", ""));
    EXPECT_FALSE(router::maps::parseDirectionLocation(two));
    const router::ParsedCommand four{"", {"1", "2", "3", "4"}};
    EXPECT_FALSE(router::maps::parseMapLocationDir(four));
    EXPECT_FALSE(router::maps::parseMultipleMapLocationDir(four));
    EXPECT_FALSE(router::maps::parseMapLocationDirMultipleMaps(four));
    const router::ParsedCommand six{"", {"q=a", "2", "3", "4", "5", "6"}};
    EXPECT_FALSE(router::maps::parseDirectionMaps(six));
}

}  // namespace
}  // namespace tovimar::test
