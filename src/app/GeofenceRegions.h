#pragma once
// The main screen's geofence role: the fences of the last configuration parse
// (one record each), the geofence switch (element `fence` "true": geofence
// mode, the location-services alert, the screen's location manager made and
// updating), the region step at the end of the parse (a circular region for
// each fence, once until asked again), and the delegate of the screen's
// location managers, which hands every report to the screen's method of the
// same name (in geofence mode a started region is watched unless it is
// watched already). It owns the screen's location manager, which beacon mode
// replaces with its own, and is the main screen's location as the geofence
// and beacon roles see it (notifications/MainScreenLocation).

#include <map>
#include <memory>
#include <string>

#include "notifications/Fences.h"
#include "notifications/MainScreenLocation.h"
#include "platform/services/Location.h"

namespace tovimar {

class MainViewController;

class GeofenceRegions : public MainScreenLocation,
                        public platform::LocationManagerDelegate,
                        public std::enable_shared_from_this<GeofenceRegions> {
public:
    // The screen owns this object.
    explicit GeofenceRegions(MainViewController& screen) : screen_(screen) {}

    void geofenceSwitch();
    void regionStep();

    // The fences: replaced by each parse, emptied before each parse and at each appearance.
    const std::vector<Fence>& fences() const override { return fences_; }
    void setFences(const FenceColumns& parsed);
    void clearFences();
    // Geofence mode (the switch) or beacon mode (the page's `beaconcheck`).
    bool geofenceFlag() const override { return geofenceFlag_; }
    void leaveGeofenceMode() override { geofenceFlag_ = false; }
    // The screen's location manager (none before a mode made one).
    std::shared_ptr<platform::LocationManager>& manager() override { return manager_; }
    // This object: every location manager of the screen reports here.
    std::weak_ptr<platform::LocationManagerDelegate> managerDelegate() override { return weak_from_this(); }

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
    std::shared_ptr<platform::LocationManager> manager_;
    bool geofenceFlag_ = false;
    std::vector<Fence> fences_;
    // The fences the last parse named, complete or not.
    std::size_t listedFences_ = 0;
};

}  // namespace tovimar
