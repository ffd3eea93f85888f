/*
 * Takes one location fix at launch: start makes the manager once, with this object as its
 * delegate, and the first non-empty report is saved to user defaults as floats before updates
 * stop.
 */
#include "app/LaunchLocationFix.h"

#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"

namespace tovimar {

void LaunchLocationFix::start() {
    if (!manager_) {
        manager_ = platform::LocationManager::create();
        manager_->setDelegate(weak_from_this());
        manager_->pausesLocationUpdatesAutomatically = false;
        // Authorisation is asked for only above system version 7.0, and only when the manager can
        // answer such a request.
        if (platform::Device::current().systemVersionNumber() > 7.0 && manager_->respondsToAuthorizationRequests())
            manager_->requestWhenInUseAuthorization();
    }
    manager_->desiredAccuracy = platform::kLocationAccuracyBest;
    manager_->startUpdatingLocation();
}

void LaunchLocationFix::didUpdateLocations(platform::LocationManager& manager,
                                           const std::vector<platform::Location>& locations) {
    // An empty report is ignored and updates keep running.
    if (locations.empty()) return;
    current_ = locations.back();
    auto& defaults = platform::UserDefaults::standard();
    defaults.setFloat(static_cast<float>(current_->coordinate.latitude), "latitude");
    defaults.synchronize();
    defaults.setFloat(static_cast<float>(current_->coordinate.longitude), "longitude");
    defaults.synchronize();
    manager.stopUpdatingLocation();
}

}  // namespace tovimar
