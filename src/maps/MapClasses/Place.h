#pragma once
// A place of the route map view, and its annotation on the map.

#include <memory>
#include <string>

#include "platform/ui/MapView.h"

namespace tovimar {

struct Place {
    std::string name;         // the pin's title
    std::string description;  // the pin's subtitle
    double latitude = 0;
    double longitude = 0;
};

// The annotation of a place: its coordinate is copied when it is made; title
// and subtitle are read from the place when the map asks.
class PlaceMark : public platform::ui::MapAnnotation {
public:
    explicit PlaceMark(std::shared_ptr<Place> place)
        : place_(std::move(place)), coordinate_{place_->latitude, place_->longitude} {}
    static std::shared_ptr<PlaceMark> initWithPlace(std::shared_ptr<Place> place) {
        return std::make_shared<PlaceMark>(std::move(place));
    }
    platform::Coordinate coordinate() const override { return coordinate_; }
    std::string title() const override { return place_->name; }
    std::string subtitle() const override { return place_->description; }
    const std::shared_ptr<Place>& place() const { return place_; }

private:
    std::shared_ptr<Place> place_;
    platform::Coordinate coordinate_;
};

}  // namespace tovimar
