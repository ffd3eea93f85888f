// The main screen's location-manager methods: the geofence notices and the
// beacon ranging. Each named method forwards to its role in src/notifications
// (GeofenceNotices, BeaconRanging), which sees the screen's location through
// the geofence role (GeofenceRegions, a MainScreenLocation); the region set-up
// stays with the parse (MainViewControllerConfig.cpp, GeofenceRegions).

#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "notifications/BeaconRanging.h"
#include "notifications/GeofenceNotices.h"

namespace tovimar {

// Made on first use and bound to the geofence role, which this call creates first if needed; every
// geofence callback below then reaches the same notices object.
GeofenceNotices& MainViewController::geofenceNotices() {
    if (!geofenceNotices_) geofenceNotices_ = std::make_shared<GeofenceNotices>(geofenceRegions());
    return *geofenceNotices_;
}

// Also made on first use over the geofence role. Ranging and the notices therefore share that
// role's location manager rather than keeping their own.
BeaconRanging& MainViewController::beaconRanging() {
    if (!beaconRanging_) beaconRanging_ = std::make_shared<BeaconRanging>(geofenceRegions());
    return *beaconRanging_;
}

// The reference points into the beacon role, so asking for it also creates that role. It stays
// empty until the role sets a region.
const std::optional<platform::BeaconRegion>& MainViewController::beaconRegion() {
    return beaconRanging().beaconRegion();
}

// The geofence flag is read on every call, so a mode switch takes effect at the next report. In
// beacon mode the region reported is ignored and ranging starts. In geofence mode only circular
// regions are handed on; any other kind is dropped.
void MainViewController::didStartMonitoringForRegion(platform::LocationManager& manager,
                                                     const platform::Region& region) {
    if (!geofenceRegions().geofenceFlag()) {
        beaconRanging().startRanging();
        return;
    }
    if (const auto* circle = std::get_if<platform::CircularRegion>(&region))
        geofenceRegions().watchRegion(manager, *circle);
}

void MainViewController::didChangeAuthorizationStatus(platform::LocationManager& manager,
                                                      platform::AuthorizationStatus status) {
    geofenceNotices().didChangeAuthorizationStatus(manager, status);
}

// Only the newest fix reaches the notices; the previous location is discarded here.
void MainViewController::didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation,
                                             const std::optional<platform::Location>&) {
    geofenceNotices().didUpdateToLocation(manager, newLocation);
}

// Entry follows the same split as the monitoring report: beacon mode restarts ranging whatever
// region fired, and geofence mode raises a notice only for a circular region.
void MainViewController::didEnterRegion(platform::LocationManager&, const platform::Region& region) {
    if (!geofenceRegions().geofenceFlag()) {
        beaconRanging().startRanging();
        return;
    }
    if (const auto* circle = std::get_if<platform::CircularRegion>(&region)) geofenceNotices().didEnterRegion(*circle);
}

// In geofence mode an exit does nothing; only beacon mode reacts, by ranging again.
void MainViewController::didExitRegion(platform::LocationManager&, const platform::Region&) {
    if (!geofenceRegions().geofenceFlag()) beaconRanging().startRanging();
}

// Neither mode acts on a region's state: fixes and entries decide.
void MainViewController::didDetermineState(platform::LocationManager&, platform::RegionState,
                                           const platform::Region&) {}

// The notices see only the error, not which manager failed.
void MainViewController::didFailWithError(platform::LocationManager&, const platform::LocationError& error) {
    geofenceNotices().didFailWithError(error);
}

// Delegates entirely to the platform's distance helper; nothing here touches the geofence or
// beacon state.
double MainViewController::calculateDistanceInMetersBetweenCoord(const platform::Coordinate& a,
                                                                 const platform::Coordinate& b) {
    return platform::distanceInMeters(a, b);
}

void MainViewController::clearDataForDateChange() { geofenceNotices().clearDataForDateChange(); }

void MainViewController::getDate(const std::string& index) { geofenceNotices().getDate(index); }

void MainViewController::notification(const std::string& message, const std::optional<std::string>& tone,
                                      const std::optional<std::string>& imageUrl,
                                      const std::optional<std::string>& webUrl,
                                      const std::optional<std::string>& local, const std::string& loc) {
    geofenceNotices().notification(message, tone, imageUrl, webUrl, local, loc);
}

void MainViewController::initRegion() { beaconRanging().initRegion(); }

// The notices role gets only the beacon list; the manager and the ranged region are dropped, so it
// cannot tell which region produced them.
void MainViewController::didRangeBeacons(platform::LocationManager&, const std::vector<platform::Beacon>& beacons,
                                         const platform::BeaconRegion&) {
    beaconRanging().didRangeBeacons(beacons);
}

// The eight texts pass through unchanged and in the same order.
void MainViewController::callWebservice(const std::string& uuid, const std::string& major2,
                                        const std::string& minor2, const std::string& message2,
                                        const std::string& status, const std::string& couponIndex,
                                        const std::string& selectedPage, const std::string& notifytime) {
    beaconRanging().callWebservice(uuid, major2, minor2, message2, status, couponIndex, selectedPage, notifytime);
}

void MainViewController::startBeaconManager() { beaconRanging().startBeaconManager(); }

}  // namespace tovimar
