#pragma once
// The application delegate's one location fix at launch: it makes the
// delegate's location manager (when-in-use authorisation), starts updates, and
// answers the manager as its delegate: the first update is stored under
// `latitude` and `longitude` and ends the updates. The region-state callback
// does nothing.

#include <memory>
#include <optional>
#include <vector>

#include "platform/services/Location.h"

namespace tovimar {

class LaunchLocationFix : public platform::LocationManagerDelegate,
                          public std::enable_shared_from_this<LaunchLocationFix> {
public:
    // `manager` and `current` are the delegate's `_locationManager` and
    // `currentLocation`; the delegate owns this object and outlives it.
    LaunchLocationFix(std::shared_ptr<platform::LocationManager>& manager, std::optional<platform::Location>& current)
        : manager_(manager), current_(current) {}

    // Makes the manager when there is none, then asks for the best accuracy and starts updates.
    void start();
    void didUpdateLocations(platform::LocationManager& manager,
                            const std::vector<platform::Location>& locations) override;

private:
    std::shared_ptr<platform::LocationManager>& manager_;
    std::optional<platform::Location>& current_;
};

}  // namespace tovimar
