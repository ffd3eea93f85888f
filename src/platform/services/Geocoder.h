#pragma once
// Reverse geocoding, simulated: a geocoder turns a location into placemarks
// (street, postal code, town, region, country). There is no address service
// here, so the host and the tests say what the next look-ups answer; until
// they do, every look-up finds nothing. Answers come on a later run-loop turn,
// one look-up at a time per geocoder, as the platform gives them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Location.h"

namespace platform {

struct Placemark {
    std::string subThoroughfare;  // the house number
    std::string thoroughfare;     // the street
    std::string postalCode;
    std::string locality;            // the town
    std::string administrativeArea;  // the state or region
    std::string country;
};

// Error codes of reverse geocoding (in the location domain).
namespace geocode_error {
constexpr int Network = 2;
constexpr int FoundNoResult = 8;
constexpr int Canceled = 10;
}  // namespace geocode_error

class Geocoder : public std::enable_shared_from_this<Geocoder> {
public:
    using Completion = std::function<void(const std::vector<Placemark>&, const std::optional<LocationError>&)>;

    // Looks `location` up; `completion` runs on a later turn with the
    // placemarks or an error. A geocoder already looking something up refuses
    // (the completion hears a cancel error) as the platform does.
    void reverseGeocodeLocation(const Location& location, Completion completion);
    void cancelGeocode();
    bool isGeocoding() const { return pending_ != 0; }

private:
    std::uint64_t pending_ = 0;
    std::uint64_t next_ = 0;
};

// The environment's address service. The host and the tests drive it.
class GeocoderSimulator {
public:
    static GeocoderSimulator& current();

    // What look-ups answer from now on: these placemarks, or an error.
    void setPlacemarks(std::vector<Placemark> placemarks);
    void setFailure(LocationError error);
    // The coordinates looked up so far, in order.
    const std::vector<Coordinate>& lookups() const { return lookups_; }

private:
    friend class Geocoder;
    std::vector<Placemark> placemarks_;
    std::optional<LocationError> failure_;
    std::vector<Coordinate> lookups_;
};

}  // namespace platform
