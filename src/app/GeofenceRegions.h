#pragma once
// The main screen's geofence set-up from its configuration parse: the geofence
// switch (element `fence` "true": the flag, the location-services alert, the
// screen's location manager made and updating), the region step at the end of
// the parse (a circular region for each complete fence, once until asked
// again), and the delegate of the screen's location managers, which hands
// every report to the screen's method of the same name (in geofence mode a
// started region is watched unless it is watched already).

#include <map>
#include <memory>
#include <string>

#include "platform/services/Location.h"

namespace tovimar {

class MainViewController;

class GeofenceRegions : public platform::LocationManagerDelegate, public std::enable_shared_from_this<GeofenceRegions> {
public:
    // `manager` is the screen's `_locationManager`; the screen owns this object.
    GeofenceRegions(MainViewController& screen, std::shared_ptr<platform::LocationManager>& manager)
        : screen_(screen), manager_(manager) {}

    void geofenceSwitch();
    void regionStep();

    // A circular region from its description: the texts "identifier",
    // "latitude", "longitude" and "radius" (metres).
    static platform::CircularRegion dictToRegion(const std::map<std::string, std::string>& dictionary);
    // In geofence mode watches the region (unless it is watched already).
    void watchRegion(platform::LocationManager& manager, const platform::CircularRegion& region);

    // The screen's location managers report here; each report goes to the
    // screen's method of the same name, which takes either kind of region.
    void didStartMonitoringForRegion(platform::LocationManager& manager,
                                     const platform::CircularRegion& region) override;
    void didStartMonitoringForBeaconRegion(platform::LocationManager& manager,
                                           const platform::BeaconRegion& region) override;
    void didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation,
                             const std::optional<platform::Location>& oldLocation) override;
    void didFailWithError(platform::LocationManager& manager, const platform::LocationError& error) override;
    void didChangeAuthorizationStatus(platform::LocationManager& manager,
                                      platform::AuthorizationStatus status) override;
    void didEnterRegion(platform::LocationManager& manager, const platform::CircularRegion& region) override;
    void didExitRegion(platform::LocationManager& manager, const platform::CircularRegion& region) override;
    void didDetermineState(platform::LocationManager& manager, platform::RegionState state,
                           const platform::CircularRegion& region) override;
    void didEnterBeaconRegion(platform::LocationManager& manager, const platform::BeaconRegion& region) override;
    void didExitBeaconRegion(platform::LocationManager& manager, const platform::BeaconRegion& region) override;
    void didDetermineStateForBeaconRegion(platform::LocationManager& manager, platform::RegionState state,
                                          const platform::BeaconRegion& region) override;
    void didRangeBeacons(platform::LocationManager& manager, const std::vector<platform::Beacon>& beacons,
                         const platform::BeaconRegion& region) override;

private:
    MainViewController& screen_;
    std::shared_ptr<platform::LocationManager>& manager_;
};

}  // namespace tovimar
