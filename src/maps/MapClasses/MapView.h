#pragma once
// The route map view: a platform map with a transparent image over it on
// which the route between two places is drawn. `showRouteFrom` puts a pin on
// each place, asks the web maps service for the route, decodes its points,
// draws the line and moves the map to it. The request runs on a worker thread;
// its answer is applied on the main run loop (line, then fit), and a newer
// request replaces an older one, whose answer is dropped. The line is hidden
// while the map moves and redrawn for the new region when it stops.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/MapClasses/Place.h"
#include "platform/net/Http.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MapView.h"
#include "platform/ui/View.h"

namespace tovimar {

class MapView : public platform::ui::View, public platform::ui::MapViewDelegate {
public:
    // Use initWithFrame: the map's delegate is the view itself.
    explicit MapView(const platform::ui::Rect& frame);
    static std::shared_ptr<MapView> initWithFrame(const platform::ui::Rect& frame);
    ~MapView() override;
    std::string kind() const override { return "RouteMapView"; }

    // Pins on both places, then the route request; line and fit follow its answer.
    void showRouteFrom(const Place& from, const Place& to);
    // Asks the web maps service for the route between two coordinates; `done`
    // gets the decoded points on the main run loop (none on any failure).
    void calculateRoutesFrom(const platform::Coordinate& from, const platform::Coordinate& to,
                             std::function<void(std::vector<platform::Coordinate>)> done);
    // The route request's address.
    static std::string routeAddress(const platform::Coordinate& from, const platform::Coordinate& to);
    // The route text of a reply: what follows `points:"` up to the next quote
    // (the empty text when there is none).
    static std::string routeText(std::string_view reply);
    // The points of an encoded polyline whose backslashes are doubled. Decoding
    // stops at the end of the text; a point whose longitude is cut off is dropped.
    static std::vector<platform::Coordinate> decodePolyLine(std::string encoded);
    // Centres the map on the route's extent with a fixed 2 by 2 degree span.
    void centerMap();
    // Redraws the route on the overlay.
    void updateRouteView();
    // Stops the route request under way; its answer is dropped.
    void cancelRoute();

    void regionWillChangeAnimated(platform::ui::MapView& map, bool animated) override;
    void regionDidChangeAnimated(platform::ui::MapView& map, bool animated) override;

    platform::ui::Color lineColor() const { return lineColor_; }
    void setLineColor(const platform::ui::Color& c) { lineColor_ = c; }

    std::shared_ptr<platform::ui::MapView> mapView;
    std::shared_ptr<platform::ui::ImageView> routeView;
    // The route's points as the last request returned them; none before the first.
    std::optional<std::vector<platform::Coordinate>> routes;

private:
    void routeArrived(const platform::Coordinate& start, std::vector<platform::Coordinate> points);
    platform::ui::Color lineColor_ = platform::ui::Color::white(0.2, 0.5);
    platform::HttpClient::Handle request_;
};

}  // namespace tovimar
