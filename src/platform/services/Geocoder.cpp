/*
 * GeocoderSimulator holds one canned answer, either placemarks or a failure, and logs each
 * looked-up coordinate. Each Geocoder runs one look-up at a time, copying that answer when asked
 * and delivering it on a later main-loop turn.
 */
#include "platform/services/Geocoder.h"

#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"

namespace platform {

GeocoderSimulator& GeocoderSimulator::current() { return Environment::current().service<GeocoderSimulator>(); }

void GeocoderSimulator::setPlacemarks(std::vector<Placemark> placemarks) {
    placemarks_ = std::move(placemarks);
    failure_.reset();
}

void GeocoderSimulator::setFailure(LocationError error) {
    placemarks_.clear();
    failure_ = std::move(error);
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    if (!completion) return;
    // A second request while one is pending gets a Canceled error, is not logged, and leaves the
    // first alone.
    if (pending_ != 0) {
        RunLoop::main().post([completion] {
            completion({}, LocationError{geocode_error::Canceled, "a look-up is already under way"});
        });
        return;
    }
    auto& service = GeocoderSimulator::current();
    service.lookups_.push_back(location.coordinate);
    std::vector<Placemark> found = service.placemarks_;
    std::optional<LocationError> error = service.failure_;
    // No placemarks and no failure answer FoundNoResult.
    if (!error && found.empty()) error = LocationError{geocode_error::FoundNoResult, "no result"};
    if (error) found.clear();
    std::uint64_t id = pending_ = ++next_;
    std::weak_ptr<Geocoder> weak = weak_from_this();
    RunLoop::main().post([weak, id, found, error, completion] {
        auto self = weak.lock();
        // A geocoder that went, or a look-up that was cancelled, answers nothing.
        if (!self || self->pending_ != id) return;
        self->pending_ = 0;
        completion(found, error);
    });
}

// Zeroing pending_ makes the queued answer's id mismatch, so its completion never runs.
void Geocoder::cancelGeocode() { pending_ = 0; }

}  // namespace platform
