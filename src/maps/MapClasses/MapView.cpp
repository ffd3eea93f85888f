/*
 * Shows a map with a route between two places drawn over it. showRouteFrom clears any old route,
 * marks both ends and asks the maps web host for directions. routeText pulls the points text from
 * the reply, decodePolyLine turns it into coordinates, and routeArrived stores them, redraws the
 * overlay and centres the map. The route is painted into an image view on top of the map, hidden
 * while the region changes and redrawn afterwards. request_ holds the single pending request,
 * which a new route or the view's destruction cancels.
 */
#include "maps/MapClasses/MapView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "common/MapHosts.h"
#include "platform/core/Log.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/BitmapContext.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// Seconds the route request may take before it counts as failed.
constexpr double kRouteTimeout = 15;
// The most reply bytes read; a route reply is a few kilobytes.
constexpr std::size_t kRouteReplyLimit = 4 * 1024 * 1024;

std::string pair(const platform::Coordinate& c) {
    return platform::formatNumber(c.latitude) + "," + platform::formatNumber(c.longitude);
}

}  // namespace

MapView::MapView(const Rect& frame) : View(frame) {}

// Cancelling here stops a reply from being handled after the view is gone; the callback's weak
// pointer covers the same case.
MapView::~MapView() { request_.cancel(); }

std::shared_ptr<MapView> MapView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<MapView>(frame);
    view->mapView = std::make_shared<platform::ui::MapView>(Rect(0, 0, frame.width(), frame.height()));
    view->mapView->showsUserLocation = true;
    // The aliasing constructor makes the delegate pointer share ownership of the whole view while
    // pointing at its MapViewDelegate base.
    view->mapView->setDelegate(std::shared_ptr<MapViewDelegate>(view, static_cast<MapViewDelegate*>(view.get())));
    view->addSubview(view->mapView);
    // The overlay covers the whole map and takes no touches, so gestures still reach the map
    // underneath.
    view->routeView =
        std::make_shared<ImageView>(Rect(0, 0, view->mapView->frame().width(), view->mapView->frame().height()));
    view->routeView->setUserInteractionEnabled(false);
    view->mapView->addSubview(view->routeView);
    return view;
}

void MapView::showRouteFrom(const Place& from, const Place& to) {
    // Old marks and the old route are removed only when a route exists or one is pending. A first
    // call leaves any earlier annotations on the map.
    if (routes || request_.active()) {
        mapView->removeAnnotations();
        routes.reset();
    }
    cancelRoute();
    auto start = PlaceMark::initWithPlace(std::make_shared<Place>(from));
    auto end = PlaceMark::initWithPlace(std::make_shared<Place>(to));
    mapView->addAnnotation(start);
    mapView->addAnnotation(end);
    // The start is captured so that an empty route can still move the map to the starting place.
    const platform::Coordinate startCoordinate = start->coordinate();
    std::weak_ptr<View> weak = weak_from_this();
    calculateRoutesFrom(startCoordinate, end->coordinate(),
                        [weak, startCoordinate](std::vector<platform::Coordinate> points) {
                            if (auto self = std::static_pointer_cast<MapView>(weak.lock()))
                                self->routeArrived(startCoordinate, std::move(points));
                        });
}

void MapView::routeArrived(const platform::Coordinate& start, std::vector<platform::Coordinate> points) {
    routes = std::move(points);
    // An empty route recentres on the start and keeps the current span; centerMap then returns at
    // once.
    if (routes->empty()) mapView->setRegion({start, mapView->region().span}, true);
    updateRouteView();
    centerMap();
}

std::string MapView::routeAddress(const platform::Coordinate& from, const platform::Coordinate& to) {
    return "http://" + settings::mapsWebHost() + "/maps?output=dragdir&saddr=" + pair(from) + "&daddr=" + pair(to);
}

void MapView::calculateRoutesFrom(const platform::Coordinate& from, const platform::Coordinate& to,
                                  std::function<void(std::vector<platform::Coordinate>)> done) {
    platform::HttpRequest request;
    request.url = routeAddress(from, to);
    request.timeout = kRouteTimeout;
    request.maxBodyBytes = kRouteReplyLimit;
    // The reply is capped at kRouteReplyLimit bytes and kRouteTimeout seconds, and done is called
    // once with the decoded points.
    request_ = platform::HttpClient::sendAsync(std::move(request), [done](const platform::HttpResponse& response) {
        // An error reply or no reply gives an empty route.
        done(response.ok() ? decodePolyLine(routeText(response.body)) : std::vector<platform::Coordinate>{});
    });
}

void MapView::cancelRoute() { request_.cancel(); }

std::string MapView::routeText(std::string_view reply) {
    UErrorCode status = U_ZERO_ERROR;
    // Captures the text between the quotes after the first `points:"` in the reply. Any failure
    // gives an empty string, which decodes to no points.
    static const icu::UnicodeString pattern(u"points:\\\"([^\\\"]*)\\\"");
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, 0, status));
    if (U_FAILURE(status)) return "";
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(reply.data(), static_cast<int32_t>(reply.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, status));
    // Only the first match is used; a reply without one yields "".
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) return "";
    icu::UnicodeString group = matcher->group(1, status);
    if (U_FAILURE(status)) return "";
    std::string out;
    group.toUTF8String(out);
    return out;
}

std::vector<platform::Coordinate> MapView::decodePolyLine(std::string encoded) {
    // The reply doubles every backslash.
    encoded = platform::replaceAll(encoded, "\\\\", "\\");
    std::vector<platform::Coordinate> points;
    const std::size_t len = encoded.size();
    std::size_t index = 0;
    std::int64_t lat = 0, lng = 0;
    // One value; false when the text ends inside it (or it cannot be a value).
    auto readValue = [&](std::int64_t& value) {
        std::int64_t result = 0;
        int shift = 0;
        std::int64_t b = 0;
        do {
            // Reading stops after 13 chunks (shift above 60), so the shift cannot run past 64
            // bits. The value then counts as unreadable.
            if (index >= len || shift > 60) return false;
            // Each character minus 63 gives five value bits plus the continuation bit 0x20. For
            // example, 'A' (65) gives 2 with no continuation, so the value is 1, or 0.00001
            // degrees.
            b = static_cast<std::int64_t>(static_cast<unsigned char>(encoded[index++])) - 63;
            result |= (b & 0x1f) << shift;
            shift += 5;
        } while (b >= 0x20);
        // The low bit marks a negative number: a result of 3 gives ~1, which is -2, and a result
        // of 2 gives 1.
        value = (result & 1) ? ~(result >> 1) : (result >> 1);
        return true;
    };
    while (index < len) {
        std::int64_t dlat = 0, dlng = 0;
        // Values come in latitude and longitude pairs; a pair cut off at the end of the text is
        // dropped along with the rest.
        if (!readValue(dlat) || !readValue(dlng)) break;
        // Each pair is a change from the previous point, so the running sums give the absolute
        // position in units of 0.00001 degrees.
        lat += dlat;
        lng += dlng;
        // Held as single-precision numbers, as the route has always been.
        const float latitude = static_cast<float>(static_cast<double>(lat) * 0.00001);
        const float longitude = static_cast<float>(static_cast<double>(lng) * 0.00001);
        points.push_back({static_cast<double>(latitude), static_cast<double>(longitude)});
    }
    return points;
}

void MapView::centerMap() {
    if (!routes || routes->empty()) return;
    // The bounds start at the opposite extremes, so the first point sets all four.
    double maxLat = -90, minLat = 90, maxLon = -180, minLon = 180;
    for (const auto& p : *routes) {
        maxLat = std::max(maxLat, p.latitude);
        minLat = std::min(minLat, p.latitude);
        maxLon = std::max(maxLon, p.longitude);
        minLon = std::min(minLon, p.longitude);
    }
    // The map centres on the middle of the route's bounding box, with a span always of 2 degrees
    // each way, whatever the route's size.
    mapView->setRegion({{(maxLat + minLat) / 2, (maxLon + minLon) / 2}, {2.0, 2.0}}, true);
}

void MapView::updateRouteView() {
    const Rect frame = routeView->frame();
    // The bitmap has the overlay's size, with fractions truncated to whole pixels.
    BitmapContext context(static_cast<int>(frame.width()), static_cast<int>(frame.height()));
    context.setStrokeColor(lineColor_);
    context.setLineWidth(3.0);
    bool first = true;
    if (routes)
        for (const auto& location : *routes) {
            const Point p = mapView->convertCoordinate(location, routeView.get());
            // The y coordinate is flipped, measured up from the bottom of the overlay's frame.
            const double y = frame.height() - p.y;
            if (first)
                context.moveTo(p.x, y);
            else
                context.lineTo(p.x, y);
            first = false;
        }
    // With no route the path is empty, yet the image is still replaced, which clears an earlier
    // drawing.
    context.strokePath();
    routeView->setImage(context.makeImage());
}

// Hidden during the change because the drawing matches the old region.
void MapView::regionWillChangeAnimated(platform::ui::MapView&, bool) { routeView->setHidden(true); }

// Redrawn for the new region before it is shown again.
void MapView::regionDidChangeAnimated(platform::ui::MapView&, bool) {
    updateRouteView();
    routeView->setHidden(false);
    routeView->setNeedsDisplay();
}

}  // namespace tovimar
