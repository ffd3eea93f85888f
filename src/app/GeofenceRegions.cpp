/*
 * Turns the fences read from the configuration into watched circular regions, and passes the
 * location manager's reports on to the main screen. geofenceSwitch creates the manager once,
 * registers this object through a weak pointer and starts location updates. setFences and
 * clearFences replace the held fences. regionStep, gated by the "geofencetocreate" user default,
 * turns each fence into a region and starts monitoring it, but only when geofenceSwitch has
 * already created the manager. The remaining methods forward each report to screen_, and beacon
 * reports use the same screen methods as circular ones.
 */
#include "app/GeofenceRegions.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/ConfigurationReader.h"
#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Alert.h"

namespace tovimar {

namespace {

// A fence's radius in metres: "MTR"/"mtr" metres, "KM"/"km" kilometres, any
// other unit miles.
double radiusInMeters(double radius, std::string_view unit) {
    // The match is exact and case-sensitive. A radius of 2 with "KM" gives 2000, while "Km" or an
    // empty unit falls through to miles: 2 gives 3218.688.
    if (unit == "MTR" || unit == "mtr") return radius;
    if (unit == "KM" || unit == "km") return radius * 1000;
    return radius * 1609.344;  // miles
}

// A number read from the start of a text as the platform's text-to-number
// conversion reads it: leading blanks skipped, then as much of a decimal number
// as there is; 0 when there is none.
double numberValue(const std::string& text) { return platform::leadingNumber(text); }

// regionStep formats its numbers to text, and dictToRegion parses them back with numberValue.
std::string formatF(double d) { return platform::formatNumber(d); }

}  // namespace

void GeofenceRegions::geofenceSwitch() {
    // The flag is set even when location services are off. The alert only informs the user, and
    // the manager is still created and started.
    geofenceFlag_ = true;
    if (!platform::LocationManager::locationServicesEnabled()) {
        platform::debugLog("You need to enable location services to use this app");
        platform::ui::AlertView::make(platform::localized("Error"), platform::localized("Enable Location Services"), {},
                                      platform::localized("OK"))
            ->show();
    }
    // The manager is created once. Later calls only reset the accuracy and restart the updates,
    // and they do not ask for authorization again.
    if (!manager_) {
        manager_ = platform::LocationManager::create();
        manager_->setDelegate(weak_from_this());
        manager_->pausesLocationUpdatesAutomatically = false;
        if (platform::Device::current().systemVersionNumber() > 7.0 && manager_->respondsToAuthorizationRequests())
            manager_->requestAlwaysAuthorization();
    }
    manager_->desiredAccuracy = platform::kLocationAccuracyBest;
    manager_->startUpdatingLocation();
}

void GeofenceRegions::regionStep() {
    auto& defaults = platform::UserDefaults::standard();
    auto stored = defaults.stringForKey("geofencetocreate");
    // A missing, empty or "(null)" value counts as a first run and becomes "True".
    if (!stored || stored->empty() || *stored == "(null)") storeDefault("geofencetocreate", "True");
    if (defaults.stringForKey("geofencetocreate").value_or("") != "True") return;
    // The flag turns "False" before any region is made, so fences skipped for lack of a manager
    // are not retried by a later call. Regions are made again only after something else stores
    // "True".
    storeDefault("geofencetocreate", "False");
    // Only fences that every list had an entry for were read.
    std::size_t count = fences_.size();
    // Example: five fences listed but three complete logs "2 of 5 fences lack an element".
    if (count < listedFences_)
        platform::debugLog("%zu of %zu fences lack an element and are left out", listedFences_ - count,
                           listedFences_);
    for (std::size_t i = 0; i < count; ++i) {
        const Fence& fence = fences_[i];
        // Each region's identifier is its fence's index as text ("0", "1", and so on), so
        // identifiers repeat across calls with new fence sets.
        std::map<std::string, std::string> description{
            {"identifier", std::to_string(i)},
            {"latitude", formatF(numberValue(fence.latitude))},
            {"longitude", formatF(numberValue(fence.longitude))},
            {"radius", formatF(radiusInMeters(numberValue(fence.radius), fence.distanceType))}};
        auto region = dictToRegion(description);
        // Without the geofence switch there is no location manager, and nothing is watched.
        if (!manager_) continue;
        // The screen hears about each region before the manager starts monitoring it.
        didStartMonitoringForRegion(*manager_, region);
        manager_->startMonitoringForRegion(region);
        // On 8.0 and later, authorization is requested again for every fence, and location updates
        // are restarted each time.
        if (platform::Device::current().systemVersionNumber() >= 8.0) manager_->requestAlwaysAuthorization();
        manager_->startUpdatingLocation();
    }
}

void GeofenceRegions::setFences(const FenceColumns& parsed) {
    // Both values are replaced together, and regionStep compares them to report fences that were
    // left out.
    fences_ = parsed.fences();
    listedFences_ = parsed.listedCount();
}

void GeofenceRegions::clearFences() {
    fences_.clear();
    listedFences_ = 0;
}

platform::CircularRegion GeofenceRegions::dictToRegion(const std::map<std::string, std::string>& dictionary) {
    auto text = [&](const char* key) {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? std::string() : it->second;
    };
    platform::CircularRegion region;
    region.identifier = text("identifier");
    region.center = {numberValue(text("latitude")), numberValue(text("longitude"))};
    // regionStep has already converted the radius to metres, so it is used as it stands. Any
    // missing key reads as 0.
    region.radius = numberValue(text("radius"));
    return region;
}

void GeofenceRegions::watchRegion(platform::LocationManager& manager, const platform::CircularRegion& region) {
    if (!geofenceFlag_) return;  // beacon mode: the beacon code ranges its own region
    // The platform reports a started region through this same entry; a region
    // watched already is left alone, so the report does not start it again.
    // Looked up, not searched for: the set-up watches every fence this way.
    if (manager.monitorsRegion(region)) return;
    manager.startMonitoringForRegion(region);
}

// ---- the reports of the screen's location managers, handed to the screen ----

void GeofenceRegions::didStartMonitoringForRegion(platform::LocationManager& manager,
                                                  const platform::CircularRegion& region) {
    // This method and the ones after it only forward to the screen, and they hold no state of
    // their own.
    screen_.didStartMonitoringForRegion(manager, region);
}

void GeofenceRegions::didStartMonitoringForBeaconRegion(platform::LocationManager& manager,
                                                        const platform::BeaconRegion& region) {
    // A beacon region reaches the screen's didStartMonitoringForRegion overload for beacon
    // regions, the same entry used for circular regions.
    screen_.didStartMonitoringForRegion(manager, region);
}

void GeofenceRegions::didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation,
                                          const std::optional<platform::Location>& oldLocation) {
    screen_.didUpdateToLocation(manager, newLocation, oldLocation);
}

void GeofenceRegions::didFailWithError(platform::LocationManager& manager, const platform::LocationError& error) {
    screen_.didFailWithError(manager, error);
}

void GeofenceRegions::didChangeAuthorizationStatus(platform::LocationManager& manager,
                                                   platform::AuthorizationStatus status) {
    screen_.didChangeAuthorizationStatus(manager, status);
}

void GeofenceRegions::didEnterRegion(platform::LocationManager& manager, const platform::CircularRegion& region) {
    screen_.didEnterRegion(manager, region);
}

void GeofenceRegions::didExitRegion(platform::LocationManager& manager, const platform::CircularRegion& region) {
    screen_.didExitRegion(manager, region);
}

void GeofenceRegions::didDetermineState(platform::LocationManager& manager, platform::RegionState state,
                                        const platform::CircularRegion& region) {
    screen_.didDetermineState(manager, state, region);
}

void GeofenceRegions::didEnterBeaconRegion(platform::LocationManager& manager, const platform::BeaconRegion& region) {
    screen_.didEnterRegion(manager, region);
}

void GeofenceRegions::didExitBeaconRegion(platform::LocationManager& manager, const platform::BeaconRegion& region) {
    screen_.didExitRegion(manager, region);
}

void GeofenceRegions::didDetermineStateForBeaconRegion(platform::LocationManager& manager,
                                                       platform::RegionState state,
                                                       const platform::BeaconRegion& region) {
    screen_.didDetermineState(manager, state, region);
}

void GeofenceRegions::didRangeBeacons(platform::LocationManager& manager, const std::vector<platform::Beacon>& beacons,
                                      const platform::BeaconRegion& region) {
    screen_.didRangeBeacons(manager, beacons, region);
}

}  // namespace tovimar
