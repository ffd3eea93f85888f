#include "platform/services/Location.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Environment.h"
#include "platform/services/Device.h"

namespace platform {

double distanceInMeters(const Coordinate& a, const Coordinate& b) {
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    constexpr double kEarthRadius = 6371000.0;
    double dLat = (b.latitude - a.latitude) * kRad;
    double dLon = (b.longitude - a.longitude) * kRad;
    double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(a.latitude * kRad) * std::cos(b.latitude * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

bool CircularRegion::containsCoordinate(const Coordinate& c) const { return distanceInMeters(center, c) <= radius; }

void LocationManagerDelegate::didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {
    if (locations.empty()) return;
    std::optional<Location> old;
    if (locations.size() > 1) old = locations[locations.size() - 2];
    didUpdateToLocation(manager, locations.back(), old);
}

// ---- LocationManager ----

std::shared_ptr<LocationManager> LocationManager::create() {
    std::shared_ptr<LocationManager> m(new LocationManager());
    LocationSimulator::current().add(m);
    return m;
}

LocationManager::~LocationManager() = default;

void LocationManager::startUpdatingLocation() {
    updating_ = true;
    auto& sim = LocationSimulator::current();
    // Before authorisation requests existed, starting updates asked the user.
    if (!respondsToAuthorizationRequests() && sim.status() == AuthorizationStatus::NotDetermined)
        sim.request(*this, AuthorizationStatus::AuthorizedAlways, nullptr);
}

void LocationManager::stopUpdatingLocation() { updating_ = false; }

bool LocationManager::respondsToAuthorizationRequests() const { return Device::current().systemVersionNumber() >= 8.0; }

void LocationManager::requestWhenInUseAuthorization() {
    if (!respondsToAuthorizationRequests()) return;
    LocationSimulator::current().request(*this, AuthorizationStatus::AuthorizedWhenInUse, "whenInUse");
}

void LocationManager::requestAlwaysAuthorization() {
    if (!respondsToAuthorizationRequests()) return;
    LocationSimulator::current().request(*this, AuthorizationStatus::AuthorizedAlways, "always");
}

void LocationManager::startMonitoringForRegion(const CircularRegion& region) {
    LocationSimulator::current().startMonitoring(*this, region);
}

void LocationManager::stopMonitoringForRegion(const CircularRegion& region) {
    LocationSimulator::current().stopMonitoring(region);
}

std::vector<CircularRegion> LocationManager::monitoredRegions() const {
    return LocationSimulator::current().monitoredRegions();
}

bool LocationManager::locationServicesEnabled() { return LocationSimulator::current().servicesEnabled(); }

AuthorizationStatus LocationManager::authorizationStatus() { return LocationSimulator::current().status(); }

// ---- LocationSimulator ----

LocationSimulator& LocationSimulator::current() { return Environment::current().service<LocationSimulator>(); }

void LocationSimulator::add(const std::shared_ptr<LocationManager>& m) {
    std::erase_if(managers_, [](const std::weak_ptr<LocationManager>& w) { return w.expired(); });
    managers_.push_back(m);
}

std::vector<std::shared_ptr<LocationManager>> LocationSimulator::managers() const {
    std::vector<std::shared_ptr<LocationManager>> out;
    for (const auto& w : managers_)
        if (auto m = w.lock()) out.push_back(std::move(m));
    return out;
}

bool LocationSimulator::mayLocate() const {
    return servicesEnabled_ &&
           (status_ == AuthorizationStatus::AuthorizedAlways || status_ == AuthorizationStatus::AuthorizedWhenInUse);
}

void LocationSimulator::setStatus(AuthorizationStatus status) {
    status_ = status;
    std::vector<std::weak_ptr<LocationManager>> targets(managers_.begin(), managers_.end());
    RunLoop::main().post([targets, status] {
        for (const auto& w : targets)
            if (auto m = w.lock())
                if (auto d = m->delegate()) d->didChangeAuthorizationStatus(*m, status);
    });
}

void LocationSimulator::request(LocationManager& m, AuthorizationStatus wanted, const char* name) {
    if (name) {
        m.requests_.emplace_back(name);
        requests_.emplace_back(name);
    }
    // The user is asked once; later requests change nothing.
    if (status_ != AuthorizationStatus::NotDetermined) return;
    setStatus(answer_.value_or(wanted));
}

void LocationSimulator::deliverFix(double latitude, double longitude, double horizontalAccuracy) {
    if (!mayLocate()) return;
    Location fix;
    fix.coordinate = {latitude, longitude};
    fix.horizontalAccuracy = horizontalAccuracy;
    fix.timestamp = RunLoop::main().now();
    auto all = managers();
    for (const auto& m : all) {
        if (!m->updating_) continue;
        std::vector<Location> locations;
        if (m->last_) locations.push_back(*m->last_);
        locations.push_back(fix);
        m->last_ = fix;
        if (auto d = m->delegate()) d->didUpdateLocations(*m, locations);
    }
    // Entries and exits of the monitored regions. The list may change inside a
    // callback, so each region is looked up again by its identifier.
    auto regions = regions_;
    for (const auto& region : regions) {
        auto it = std::find_if(regions_.begin(), regions_.end(),
                               [&](const CircularRegion& r) { return r.identifier == region.identifier; });
        if (it == regions_.end()) continue;
        auto index = static_cast<std::size_t>(it - regions_.begin());
        RegionState now = region.containsCoordinate(fix.coordinate) ? RegionState::Inside : RegionState::Outside;
        RegionState before = regionStates_[index];
        regionStates_[index] = now;
        if (now == before) continue;
        bool entered = now == RegionState::Inside;
        if (before == RegionState::Unknown && !entered) continue;
        if ((entered && !region.notifyOnEntry) || (!entered && !region.notifyOnExit)) continue;
        for (const auto& m : managers()) {
            auto d = m->delegate();
            if (!d) continue;
            if (entered)
                d->didEnterRegion(*m, region);
            else
                d->didExitRegion(*m, region);
        }
    }
}

void LocationSimulator::deliverError(const LocationError& error) {
    for (const auto& m : managers())
        if (m->updating_)
            if (auto d = m->delegate()) d->didFailWithError(*m, error);
}

void LocationSimulator::startMonitoring(LocationManager& m, const CircularRegion& region) {
    auto it = std::find_if(regions_.begin(), regions_.end(),
                           [&](const CircularRegion& r) { return r.identifier == region.identifier; });
    if (it != regions_.end()) {
        *it = region;
        regionStates_[static_cast<std::size_t>(it - regions_.begin())] = RegionState::Unknown;
    } else {
        regions_.push_back(region);
        regionStates_.push_back(RegionState::Unknown);
    }
    std::weak_ptr<LocationManager> weak = m.weak_from_this();
    RunLoop::main().post([weak, region] {
        if (auto manager = weak.lock())
            if (auto d = manager->delegate()) d->didStartMonitoringForRegion(*manager, region);
    });
}

void LocationSimulator::stopMonitoring(const CircularRegion& region) {
    for (std::size_t i = 0; i < regions_.size(); ++i)
        if (regions_[i].identifier == region.identifier) {
            regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(i));
            regionStates_.erase(regionStates_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

}  // namespace platform
