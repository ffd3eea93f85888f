// The route map view: the polyline decoding, the route text of a reply, and
// the route asked of a loopback web maps service (request, pins, line, fit);
// the route screen following the user until it goes.

#include <cstdio>

#include <gtest/gtest.h>

#include "MapsTestSupport.h"
#include "maps/MapClasses/MapView.h"
#include "platform/net/Http.h"
#include "platform/services/Location.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;

// six prints with "%f", which gives six decimals. A float-rounded value like 40.7f widened to
// double shows as "40.700001", while the double 40.7 shows as "40.700000".
std::string six(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

// Each decoded point becomes "lat,lon" text, so a whole decoded list compares in one EXPECT_EQ and
// a failure prints readable numbers.
std::vector<std::string> printed(const std::vector<platform::Coordinate>& points) {
    std::vector<std::string> out;
    for (const auto& p : points) out.push_back(six(p.latitude) + "," + six(p.longitude));
    return out;
}

// points holds the expected printed text of each whole point decoded, and is empty when none is
// complete.
struct PolylineCase {
    const char* name;
    std::string encoded;
    std::vector<std::string> points;
};

// A string cut partway decodes only the points read in full before the cut; the half-read point is
// dropped rather than padded, so "_p~iF~ps" gives nothing.
TEST(Polyline, DecodesAsTheRouteHasAlwaysBeenHeld) {
    const PolylineCase cases[] = {
        // The published example of the format.
        {"published",
         "_p~iF~ps|U_ulLnnqC_mqNvxq`@",
         {"38.500000,-120.199997", "40.700001,-120.949997", "43.251999,-126.453003"}},
        // The reply doubles backslashes: "\\" stands for one "\" (code 92).
        {"doubled backslash", "\\\\?", {"-0.000150,0.000000"}},
        // Cut inside the longitude: the half point is dropped.
        {"cut after a latitude", "_p~iF~ps", {}},
        {"cut inside the second point", "_p~iF~ps|U_ulL", {"38.500000,-120.199997"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(printed(MapView::decodePolyLine(c.encoded)), c.points) << c.name;
}

// The second latitude must equal 40.7f widened to double, not the double 40.7. The decoder keeps
// the running sum in a float, and six shows the difference as 40.700001.
TEST(Polyline, LatitudeIsTheFloatNearestTheSum) {
    auto points = MapView::decodePolyLine("_p~iF~ps|U_ulLnnqC");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].latitude, static_cast<double>(40.7f));
    EXPECT_EQ(six(points[1].latitude), "40.700001");
}

// Only the first points: text counts, and a later one is ignored. A missing key, an unclosed quote
// and an empty reply each give "".
TEST(RouteReply, TakesTheFirstPointsText) {
    EXPECT_EQ(MapView::routeText(R"({tooltipHtml:"x",points:"_p~iF~ps|U",levels:"B",points:"zz"})"), "_p~iF~ps|U");
    EXPECT_EQ(MapView::routeText("no route here"), "");
    EXPECT_EQ(MapView::routeText(R"(points:"unclosed)"), "");
    EXPECT_EQ(MapView::routeText(""), "");
}

// Members build in declaration order, so the server exists before the app is made with its
// address. Each test then gets a fresh MapView with no pins or route.
struct RouteFixture {
    LoopbackServer server;
    TestApp t{mapsApp(&server)};
    std::shared_ptr<MapView> view = MapView::initWithFrame(ui::Rect(0, 45, 320, 400));
};

TEST(RouteMap, AsksTheServiceDrawsTheLineAndFitsTheMap) {
    RouteFixture f;
    // This points text decodes to two points, which routes must then hold.
    f.server.reply("/maps",
                   ServerReply{200, R"(routes:[{points:"_p~iF~ps|U_ulLnnqC",levels:"BB"}])", "text/plain", {}});
    f.view->showRouteFrom(Place{"Start Point", "", 38.5, -120.2}, Place{"Destination", "", 40.7, -120.95});
    // showRouteFrom places both pins at once, before any reply is handled.
    EXPECT_EQ(f.view->mapView->annotations().size(), 2u) << "pins before the answer";
    // routes becomes set once a reply is handled, even one with no route, so waiting on it is
    // waiting for the answer.
    ASSERT_TRUE(waitFor(f.t, [&] { return f.view->routes.has_value(); }));
    auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/maps");
    // The query prints the Places' own doubles at six decimals, so -120.2 shows as -120.200000.
    // The decoded points, by contrast, are float-rounded.
    EXPECT_EQ(requests[0].query, "output=dragdir&saddr=38.500000,-120.200000&daddr=40.700000,-120.950000");
    EXPECT_EQ(f.view->routes->size(), 2u);
    f.t.runUntilIdle();
    const auto& region = f.view->mapView->region();
    // The centre is the midpoint of the two places: (38.5+40.7)/2 = 39.6 and (-120.2-120.95)/2 =
    // -120.575.
    EXPECT_NEAR(region.center.latitude, 39.6, 1e-5);
    EXPECT_NEAR(region.center.longitude, -120.575, 1e-5);
    EXPECT_EQ(region.span.latitudeDelta, 2.0);
    EXPECT_EQ(region.span.longitudeDelta, 2.0);
    EXPECT_FALSE(f.view->routeView->hidden()) << "shown again once the map stopped";
    // The line runs between the two points' places on the overlay.
    auto pixels = f.view->routeView->image() ? f.view->routeView->image()->pixels() : std::nullopt;
    ASSERT_TRUE(pixels);
    const ui::Point a = f.view->mapView->convertCoordinate({38.5, -120.2}, f.view->routeView.get());
    const ui::Point b = f.view->mapView->convertCoordinate({40.7, -120.95}, f.view->routeView.get());
    const int mx = static_cast<int>((a.x + b.x) / 2), my = static_cast<int>((a.y + b.y) / 2);
    // (row * width + column) * 4 + 3 is the alpha byte of the RGBA pixel halfway between the
    // converted start and end points.
    EXPECT_GT(pixels->rgba[(static_cast<std::size_t>(my) * pixels->width + mx) * 4 + 3], 0) << "line midpoint drawn";
    // Index 3 is the alpha of pixel (0,0), away from the line.
    EXPECT_EQ(pixels->rgba[3], 0) << "the corner stays transparent";
}

TEST(RouteMap, NoRouteLeavesThePinsAndCentresOnTheStart) {
    RouteFixture f;
    // A reply with no points text leaves routes set but empty. With no line to fit, the map
    // centres on the start place (10,20).
    f.server.reply("/maps", ServerReply{200, "<html>no route</html>", "text/plain", {}});
    f.view->showRouteFrom(Place{"A", "", 10, 20}, Place{"B", "", 11, 21});
    ASSERT_TRUE(waitFor(f.t, [&] { return f.view->routes.has_value(); }));
    f.t.runUntilIdle();
    EXPECT_TRUE(f.view->routes->empty());
    EXPECT_EQ(f.view->mapView->annotations().size(), 2u);
    EXPECT_EQ(f.view->mapView->region().center, (platform::Coordinate{10, 20}));
}

TEST(RouteMap, ASecondCallReplacesThePinsAndTheRequest) {
    RouteFixture f;
    const ServerReply fresh{200, R"(points:"_p~iF~ps|U_ulLnnqC")", "text/plain", {}};  // two points
    const ServerReply stale{200, R"(points:"_p~iF~ps|U")", "text/plain", {}};          // one point
    // The first /maps request is parked, so the second call's request is answered first. The
    // parked one is answered only when released.
    f.server.holdFirst("/maps", 1);
    f.server.reply("/maps", fresh);
    f.view->showRouteFrom(Place{"A", "", 1, 1}, Place{"B", "", 2, 2});
    // Waiting until the first request reaches the server makes the order real: the second call
    // starts while the first is still open.
    ASSERT_TRUE(f.server.waitForHeld("/maps", 1));
    f.view->showRouteFrom(Place{"C", "", 3, 3}, Place{"D", "", 4, 4});
    ASSERT_EQ(f.view->mapView->annotations().size(), 2u);
    EXPECT_EQ(f.view->mapView->annotations()[0]->title(), "C");
    ASSERT_TRUE(waitFor(f.t, [&] { return f.view->routes.has_value(); }));
    ASSERT_EQ(f.view->routes->size(), 2u) << "the second call's answer";
    // The first call's answer comes last and differs; it must not replace the route.
    f.server.reply("/maps", stale);
    f.server.release("/maps");
    // waitForAll lets the released request finish, and runUntilIdle then delivers its callback, so
    // a wrongly accepted answer would show below.
    ASSERT_TRUE(platform::HttpClient::waitForAll(10));
    f.t.runUntilIdle();
    EXPECT_EQ(f.view->routes->size(), 2u);
    EXPECT_EQ(f.view->mapView->annotations()[1]->title(), "D");
}

TEST(RouteScreen, FollowsTheUserUnderAScreenClosedOverItAndStopsWhenItGoes) {
    LoopbackServer server;
    server.reply("/maps", ServerReply{200, R"(points:"_p~iF~ps|U_ulLnnqC")", "text/plain", {}});
    TestApp t(mapsApp(&server));
    auto& location = platform::LocationSimulator::current();
    location.setServicesEnabled(true);
    t.navigate("directionlocation:40.7,-120.95,Harbour%20Guide");
    auto* route = t.topScreen();
    ASSERT_EQ(route->className(), "MapWithRoutesViewController");
    // The helper delivers a fix, waits for HTTP and the loop, and reports whether the server saw a
    // new request. The screen asking for a route after a fix is how following the user shows.
    auto fixGivesARequest = [&](double latitude) {
        const std::size_t before = server.requests().size();
        location.deliverFix(latitude, -120.2);
        platform::HttpClient::waitForAll(10);
        t.runUntilIdle();
        return server.requests().size() > before;
    };
    EXPECT_TRUE(fixGivesARequest(38.5));

    // A screen comes over it and goes (a notice's detail screen, say).
    route->presentViewController(std::make_shared<ui::ViewController>(), false);
    t.runUntilIdle();
    // Presenting and dismissing a screen over the route screen must leave its location following
    // in place.
    route->dismissViewController(false);
    t.runUntilIdle();
    EXPECT_TRUE(fixGivesARequest(38.6)) << "the route still follows the user";

    // With nothing presented over it now, this dismiss closes the route screen itself.
    route->dismissViewController(false);
    t.runUntilIdle();
    EXPECT_FALSE(fixGivesARequest(38.7)) << "a closed screen asks for nothing";
}

}  // namespace
}  // namespace tovimar::test
